/*
 * Builds the scratch folders, scripts, environments and child processes that tests run against,
 * and cleans up after them. One connect probe of loopback port 18792 serves to refuse a start
 * while the port is held, to wait for a listener and to wait for the port to come free. Fake
 * gateways run under command lines shaped through symbolic links and count as ready once a file
 * appears. Tests that choose process ids write ns_last_pid, or run again in a new PID namespace,
 * where an environment variable marks the inner run.
 */
#include "tests/support/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "runtime/process/platform.h"

namespace kova::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kova-test-XXXXXX").string();
  // mkdtemp creates the folder and overwrites the X's in place, so `pattern` holds the real name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without a filesystem exception, which must not
  // leave a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& content, unsigned mode) {
  fs::create_directories(fs::path(path).parent_path());
  {
    // Closed by the end of this block, so the content is on file before the mode changes, and a
    // script is no longer open for writing when it is run, which Linux would refuse.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  // Sets the mode exactly, whatever the umask, and also on a file that was there before.
  chmod(path.c_str(), mode);
}

void write_script(const std::string& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body, 0755);
}

// A file that cannot be opened reads as empty, the same as an empty one.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool file_exists(const std::string& path) { return fs::exists(path); }

FixedEnvironment test_environment(const std::string& tools_dir, const std::string& home_dir) {
  // The tool folder comes first, so a fake there hides the system's program of the same name.
  return FixedEnvironment({"PATH=" + tools_dir + ":/usr/bin:/bin", "HOME=" + home_dir, "LC_ALL=C"});
}

std::string fake_gateway_path() { return KOVA_FAKE_GATEWAY; }

bool gateway_port_in_use() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(18792);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Succeeds only if something listens; a socket that is merely bound counts as free. The listener
  // sees a connection that closes at once.
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

void PortFreeTest::SetUp() {
  ASSERT_FALSE(gateway_port_in_use()) << "127.0.0.1:18792 is held by another program";
}

void PortFreeTest::TearDown() {
  for (pid_t pid : port_listener_pids(18792)) {
    // Spares the test program itself, which may hold the port, and programs it did not start.
    if (pid == getpid() || !descends_from(pid, getpid())) continue;
    pid_t group = getpgid(pid);
    // The test's own group is spared, or the run would kill itself. A group of 1 would become
    // kill(-1), which signals every process within reach, and a failed getpgid gives -1.
    if (group > 1 && group != getpgrp()) ::kill(-group, SIGKILL);
    ::kill(pid, SIGKILL);
    // Collected when it is ours; a grandchild goes to its own parent.
    (void)waitpid(pid, nullptr, 0);
  }
  // A killed grandchild may take a moment to let go of the port, and the next test's SetUp would
  // fail on it.
  for (int i = 0; i < 1000 && gateway_port_in_use(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Result<Child> spawn_with_pid(const Command& command, const Environment& env, pid_t wanted) {
  // On a busy machine other programs start processes too, and one may take the id between the
  // write and the spawn: tried for a few seconds, not a few times.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    {
      std::ofstream last("/proc/sys/kernel/ns_last_pid");
      // The file holds the last id handed out, so writing 4999 makes 5000 the next one if it is
      // free.
      last << wanted - 1;
      // The stream buffers the number, so a refusal by the kernel shows only after the flush.
      last.flush();
      if (!last) return Error{"cannot choose the next process id (it takes privileges)"};
    }
    auto child = spawn(command, env);
    // A failed spawn is returned at once; only a child with the wrong id is ended and tried again.
    if (!child || child->pid() == wanted) return child;
    // Another process on the machine took the id first.
    (void)child->kill();
    (void)child->wait();
  }
  return Error{"the process id was taken by others every time"};
}

namespace {
// Put in the inner run's environment. Both functions below return false on seeing it, which keeps
// the test from starting itself without end.
constexpr char kInsidePidNamespace[] = "KOVA_TEST_IN_PID_NAMESPACE";
}  // namespace

bool ran_where_process_ids_can_be_chosen() {
  if (std::getenv(kInsidePidNamespace)) return false;
  {
    // The file is writable by all; the kernel asks for the privilege only at the write, so the
    // value found there is written back to see.
    std::fstream last("/proc/sys/kernel/ns_last_pid");
    std::string value;
    last >> value;
    // The read moved the position, and a file stream needs a seek between reading and writing.
    last.seekp(0);
    last << value;
    last.flush();
    if (last) return false;
  }
  return ran_in_a_pid_namespace_of_its_own();
}

bool ran_in_a_pid_namespace_of_its_own() {
  if (std::getenv(kInsidePidNamespace)) return false;
  // Null outside a running test, so this must be called from a test body or fixture.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Resolved here because "/proc/self/exe" handed on as it stands would name unshare, not the test
  // program.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  LayeredEnvironment env(system_environment());
  env.put(kInsidePidNamespace, "1");
  // Root of a user namespace of its own, the test may write ns_last_pid of the PID namespace it
  // makes, once /proc shows that one.
  auto child = spawn({"unshare",
                      {"--user", "--map-root-user", "--pid", "--fork", "--mount-proc", self,
                       std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}},
                     env);
  if (!child) {
    ADD_FAILURE() << "cannot run the test in a namespace of its own: " << child.error();
    // True even though nothing ran: the failure is recorded, and the caller must not go on here.
    return true;
  }
  auto status = child->wait();
  // The inner run's exit status is its verdict; a failure there is recorded against the test out
  // here.
  EXPECT_TRUE(status.ok() && status.value().success())
      << "in a namespace of its own: " << (status.ok() ? status.value().text() : status.error());
  return true;
}

Result<Child> spawn_until_listening(const Command& command, const Environment& env) {
  auto child = spawn(command, env);
  // 2500 pauses of 2 ms make the 5 s. A child that never listens is still returned, and a failed
  // spawn ends the loop and passes its error on.
  for (int i = 0; child && i < 2500 && !gateway_port_in_use(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return child;
}

Command shaped_fake_gateway(Shape shape, const std::string& links_dir,
                            std::vector<std::string> options) {
  auto link = [&links_dir](const std::string& name) {
    const std::string path = links_dir + "/" + name;
    std::filesystem::create_directories(links_dir);
    // Looks at the link itself, so a second call with the same folder reuses it; creating it again
    // would throw.
    if (!std::filesystem::is_symlink(path)) {
      std::filesystem::create_symlink(fake_gateway_path(), path);
    }
    return path;
  };
  Command command{fake_gateway_path(), std::move(options)};
  auto& args = command.args;
  switch (shape) {
    case Shape::kFake:
      break;
    case Shape::kKova:
      command.program = link("kova");
      args.insert(args.begin(), {"gateway", "run"});
      break;
    case Shape::kPython:
      command.program = link("python3");
      // With the option "--x" the line reads: python3, the kova link, gateway, run, --x. The
      // inserted words go before the options.
      args.insert(args.begin(), {link("kova"), "gateway", "run"});
      break;
    case Shape::kPythonModule:
      command.program = link("python3");
      args.insert(args.begin(), {"-m", "kova.cli.main", "gateway", "run"});
      break;
    case Shape::kTunnel:
      command.program = link("ssh");
      args.insert(args.end(), {"-N", "-L", "18792:127.0.0.1:18792", "box", "kova", "gateway", "run"});
      break;
  }
  return command;
}

FakeGateway::FakeGateway(std::vector<std::string> options, Shape shape) {
  if (gateway_port_in_use()) {
    throw std::runtime_error(
        "127.0.0.1:18792 is held by another program; stop it before running these tests");
  }
  // The folder is new, so a ready file from an earlier gateway cannot be mistaken for this one's.
  std::string ready = dir_ / "ready";
  options.push_back("--ready-file");
  options.push_back(ready);
  child_.emplace(start_until_ready(shaped_fake_gateway(shape, dir_ / "shapes", std::move(options)),
                                   system_environment(), ready, "the fake gateway",
                                   std::chrono::seconds(5)));
}

Child start_until_ready(const Command& command, const Environment& env,
                        const std::string& ready_file, const std::string& what,
                        std::chrono::seconds limit) {
  auto child = spawn(command, env);
  if (!child) throw std::runtime_error("cannot start " + what + ": " + child.error());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!file_exists(ready_file)) {
    auto ended = child->try_wait();
    // An ok result with no value means still running. A failed query is not taken for an end, and
    // the wait goes on to the deadline.
    if (ended.ok() && ended.value()) {
      throw std::runtime_error(what + " exited: " + ended.value()->text());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      (void)child->kill();
      (void)child->wait();
      throw std::runtime_error(what + " was not ready within " + std::to_string(limit.count()) +
                               " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Ownership passes to the caller, who has to end the child and wait for it.
  return std::move(child.value());
}

FakeGateway::~FakeGateway() { stop(); }

void FakeGateway::stop() {
  // Makes a second call harmless, as when the destructor follows an explicit stop. After a stop
  // pid() must not be called, for there is no child to ask.
  if (!child_) return;
  (void)child_->kill();
  (void)child_->wait();
  child_.reset();
}

void poison(GatewayState& state) {
  try {
    // Declared inside the try block so that it is destroyed while the exception unwinds, before
    // the handler runs.
    auto lock = state.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

std::string note_streams(const std::string& file) {
  // Inside $(...) standard output is a pipe, but $$ still names the script's own process, so its
  // real streams are listed.
  return "s=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); echo \"$s\" >> \"$HOME/" + file +
         "\"\n";
}

void write_fake_kova(const std::string& path, const std::vector<std::string>& gateway_options) {
  // exec keeps the process id, so the one noted in kova.pid is also the gateway's. Options are put
  // in single quotes and must not contain one.
  std::string command = "exec '" + fake_gateway_path() + "'";
  for (const auto& option : gateway_options) command += " '" + option + "'";
  write_script(path, "echo $$ > \"$HOME/kova.pid\"\n"
                     "printf '%s\\n' \"$0\" \"$@\" > \"$HOME/kova.argv\"\n" +
                         note_streams("kova.streams") + command + " kova gateway run\n");
}

}  // namespace kova::testing

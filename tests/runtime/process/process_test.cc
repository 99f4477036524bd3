#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "runtime/base/environment.h"
#include "runtime/gateway/gateway_finder.h"
#include "runtime/process/held_process.h"
#include "runtime/process/os_error.h"
#include "runtime/process/platform.h"
#include "runtime/process/process.h"
#include "runtime/process/process_ending.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::TempDir;
using testing::read_file;
using testing::write_script;

TEST(ExitStatusText, MatchesThePlatformWording) {
  struct Case {
    ExitStatus status;
    const char* text;
    bool success;
  };
  const Case cases[] = {
      {ExitStatus::exited(0), "exit status: 0", true},
      {ExitStatus::exited(1), "exit status: 1", false},
      {ExitStatus::exited(255), "exit status: 255", false},
      {ExitStatus::signaled(SIGKILL), "signal: 9 (SIGKILL)", false},
      {ExitStatus::signaled(SIGTERM), "signal: 15 (SIGTERM)", false},
      {ExitStatus::signaled(SIGSEGV, true), "signal: 11 (SIGSEGV) (core dumped)", false},
      {ExitStatus::signaled(40), "signal: 40", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status.text(), c.text);
    EXPECT_EQ(c.status.success(), c.success) << c.text;
  }
}

TEST(OsErrorText, MessageThenNumber) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(os_error_text(9999), "Unknown error 9999 (os error 9999)");
}

// GTK switches the whole process to the user's locale at start-up; the system's part of a
// sentence must stay English all the same. scripts/setup.sh generates de_DE.UTF-8 and installs
// glibc's translations, so a German strerror proves the locale really took.
TEST(OsErrorText, EnglishUnderATranslatedLocale) {
  std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not generated";
  std::string translated = std::strerror(ENOENT);
  std::string text = os_error_text(ENOENT);
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_NE(translated, "No such file or directory") << "no German system messages installed";
  EXPECT_EQ(text, "No such file or directory (os error 2)");
}

class Processes : public ::testing::Test {
 protected:
  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
};

TEST_F(Processes, RealStatusesOfRealChildren) {
  write_script(dir / "bin/exit3", "exit 3\n");
  write_script(dir / "bin/killself", "kill -9 $$\n");
  auto exited = run({"exit3"}, env);
  ASSERT_TRUE(exited.ok()) << exited.error();
  EXPECT_EQ(exited->text(), "exit status: 3");
  auto killed = run({"killself"}, env);
  ASSERT_TRUE(killed.ok()) << killed.error();
  EXPECT_EQ(killed->text(), "signal: 9 (SIGKILL)");
}

TEST_F(Processes, StartFailuresCarryTheSystemText) {
  testing::write_file(dir / "bin/not-executable", "#!/bin/sh\n", 0644);
  struct Case {
    std::string program;
    const char* error;
  };
  const Case cases[] = {
      {dir / "missing", "No such file or directory (os error 2)"},
      {"missing-on-path", "No such file or directory (os error 2)"},
      {dir / "bin/not-executable", "Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    auto child = spawn({c.program}, env);
    ASSERT_FALSE(child.ok()) << c.program;
    EXPECT_EQ(child.error(), c.error) << c.program;
  }
}

TEST_F(Processes, ArgumentsAndEnvironmentArriveUnchanged) {
  write_script(dir / "bin/record", "printf '%s|' \"$@\" > \"$HOME/args\"\necho \"$PATH\" > \"$HOME/path\"\n");
  testing::write_file(dir / "home/.keep", "");
  auto status = run({"record", {"two words", "$HOME", "'; rm -rf /"}}, env);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(read_file(dir / "home/args"), "two words|$HOME|'; rm -rf /|");
  EXPECT_EQ(read_file(dir / "home/path"), *env.get("PATH") + "\n");
}

// The desk's activation token is laid over the launcher's environment for one command: the
// child sees it, over a variable of the same name, and the environment under it is untouched.
TEST_F(Processes, LayeredVariablesReachOnlyTheChildrenStartedUnderThem) {
  write_script(dir / "bin/record",
               "env | grep -E '^(XDG_ACTIVATION_TOKEN|LC_ALL|PATH)=' | sort > \"$HOME/env\"\n");
  testing::write_file(dir / "home/.keep", "");
  LayeredEnvironment layered(env);
  layered.put("XDG_ACTIVATION_TOKEN", "press-1");
  layered.put("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(layered.get("LC_ALL"), "de_DE.UTF-8");
  ASSERT_TRUE(run({"record"}, layered).ok());
  EXPECT_EQ(read_file(dir / "home/env"), "LC_ALL=de_DE.UTF-8\nPATH=" + *env.get("PATH") +
                                             "\nXDG_ACTIVATION_TOKEN=press-1\n");
  ASSERT_TRUE(run({"record"}, env).ok());
  EXPECT_EQ(read_file(dir / "home/env"), "LC_ALL=C\nPATH=" + *env.get("PATH") + "\n");
}

// In a session without a bus the window sets its own marker so that no library starts one; the
// programs it starts see the session as it was. A real address passes through.
TEST(SystemEnvironment, ChildrenNeverSeeTheLaunchersNoBusMarker) {
  const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const auto saved = before ? std::optional<std::string>(before) : std::nullopt;
  for (const std::string address : {kNoSessionBus, "unix:path=/run/bus"}) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    const auto children = system_environment().child_environment();
    const bool passed = std::ranges::count(children, "DBUS_SESSION_BUS_ADDRESS=" + address) == 1;
    EXPECT_EQ(passed, address != kNoSessionBus) << address;
  }
  if (saved) {
    setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

TEST_F(Processes, ChildSeesOnlyStandardDescriptors) {
  int devnull = open("/dev/null", O_RDONLY);
  int leaked = fcntl(devnull, F_DUPFD, 50);  // deliberately without close-on-exec
  close(devnull);
  ASSERT_GE(leaked, 50);
  testing::write_file(dir / "home/.keep", "");
  auto status = run({"sh", {"-c", "ls /proc/self/fd > \"$HOME/fds\""}}, env);
  close(leaked);
  ASSERT_TRUE(status.ok()) << status.error();
  // 0-2, plus the descriptor ls opens to read the folder.
  EXPECT_EQ(read_file(dir / "home/fds"), "0\n1\n2\n3\n");
}

TEST_F(Processes, NullStreamsSwallowOutput) {
  write_script(dir / "bin/noisy", "head -c 5000000 /dev/zero\nhead -c 5000000 /dev/zero >&2\nread x\n");
  auto status = run({"noisy", {}, Stream::kNull, Stream::kNull, Stream::kNull}, env);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status->text(), "exit status: 1") << "read from the null device sees end of input";
}

TEST_F(Processes, KillWaitAndPollLifecycle) {
  write_script(dir / "bin/sleeper", "exec sleep 30\n");
  auto child = spawn({"sleeper"}, env);
  ASSERT_TRUE(child.ok()) << child.error();
  pid_t pid = child->pid();
  auto running = child->try_wait();
  ASSERT_TRUE(running.ok());
  EXPECT_FALSE(running.value().has_value());
  ASSERT_TRUE(child->kill().ok());
  auto status = child->wait();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status->text(), "signal: 9 (SIGKILL)");
  EXPECT_FALSE(testing::process_exists(pid)) << "a waited child leaves no zombie";
  EXPECT_TRUE(child->kill().ok()) << "killing a collected child is a no-op";
  auto again = child->try_wait();
  ASSERT_TRUE(again.ok());
  ASSERT_TRUE(again.value().has_value());
  EXPECT_EQ(again.value()->text(), "signal: 9 (SIGKILL)") << "the status is kept";
}

// end_child_group_and_collect gives SIGTERM its grace, falls back on SIGKILL, and never waits without a bound. A
// process that is not our child (ECHILD) counts as gone: it is signalled once, never waited for.
TEST_F(Processes, EndChildOutcomes) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    const char* script;
    bool our_child;
    const char* status;  // nullptr: released unreaped
    milliseconds at_least;
    milliseconds below;
  };
  const Case cases[] = {
      {"ends on SIGTERM", "exec sleep 30\n", true, "signal: 15 (SIGTERM)", milliseconds(0),
       kStopGrace},
      {"ignores SIGTERM", "trap '' TERM; exec sleep 30\n", true, "signal: 9 (SIGKILL)", kStopGrace,
       kStopGrace + kKillWait},
      {"not our child", "sleep 30 &\necho $! > \"$HOME/pid\"\n", false, nullptr, milliseconds(0),
       milliseconds(100)},
  };
  testing::write_file(dir / "home/.keep", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_script(dir / "bin/child", c.script);
    auto spawned = spawn({"child"}, env);
    ASSERT_TRUE(spawned.ok()) << spawned.error();
    std::optional<Child> child;
    if (c.our_child) {
      child.emplace(std::move(spawned.value()));
      // Once it is sleep, the script's own trap is in place.
      ASSERT_TRUE(testing::wait_until_named(child->pid(), "sleep"));
    } else {
      ASSERT_TRUE(spawned->wait().ok());
      child.emplace(std::stoi(read_file(dir / "home/pid")));
    }
    pid_t pid = child->pid();
    testing::PacedClock clock;
    const auto start = clock.now();
    auto status = end_child_group_and_collect(*child, clock);
    auto took = clock.now() - start;
    if (c.status) {
      ASSERT_TRUE(status.has_value());
      EXPECT_EQ(status->text(), c.status);
      EXPECT_FALSE(testing::process_exists(pid)) << "collected";
    } else {
      EXPECT_FALSE(status.has_value());
      EXPECT_TRUE(testing::wait_until_gone(pid)) << "signalled all the same";
    }
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
  }
}

// A moved-from handle, or one made for no process, must never become kill(-1, …), which reaches
// every process of the user, nor waitpid(-1, …), which collects any child of the launcher
// (WebKit's own among them).
TEST_F(Processes, AHandleOfNoProcessTouchesNone) {
  testing::write_file(dir / "home/.keep", "");
  auto ended = spawn({"sh", {"-c", "exit 0"}}, env);
  auto noting = spawn({"sh", {"-c", "trap 'echo cont >> \"$HOME/cont\"' CONT; "
                                    "while :; do sleep 0.02; done"}},
                      env);
  ASSERT_TRUE(ended.ok() && noting.ok());
  ASSERT_TRUE(testing::wait_for_state(ended->pid(), 'Z'));
  Child owner = std::move(ended.value());
  Child none(-1, true);
  for (Child* handle : {&ended.value(), &none}) {
    EXPECT_EQ(handle->pid(), -1);
    EXPECT_TRUE(handle->signal(SIGCONT).ok());
    EXPECT_TRUE(handle->kill().ok());
    EXPECT_FALSE(handle->try_wait().ok());
    EXPECT_FALSE(handle->wait().ok());
    auto gone = handle->has_ended();
    ASSERT_TRUE(gone.ok());
    EXPECT_TRUE(gone.value());
    testing::FakeClock clock;
    EXPECT_FALSE(end_child_group_and_collect(*handle, clock).has_value());
    EXPECT_TRUE(clock.sleeps.empty());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(testing::file_exists(dir / "home/cont")) << "a signal reached our other child";
  EXPECT_TRUE(testing::is_zombie(owner.pid())) << "another child was collected";
  EXPECT_TRUE(owner.wait().ok());
  ASSERT_TRUE(noting->kill().ok());
  ASSERT_TRUE(noting->wait().ok());
}

// Only whole arguments make a kova gateway: never words found inside the command line.
TEST(KovaGateway, KnownByItsArguments) {
  struct Case {
    std::vector<std::string> arguments;
    bool gateway;
  };
  const Case cases[] = {
      {{"/home/u/.local/bin/kova", "gateway", "run"}, true},
      {{"kova", "gateway", "run", "--port", "18792"}, true},
      {{"/usr/bin/python3.12", "/home/u/.local/bin/kova", "gateway", "run"}, true},
      {{"python", "kova", "gateway", "run"}, true},
      {{"/usr/bin/python3", "-m", "kova.cli.main", "gateway", "run", "--profile", "b"}, true},
      {{"python3", "-m", "kova.cli.main", "gateway", "status"}, false},
      {{"python3", "-m", "other.cli.main", "gateway", "run"}, false},
      {{"python3", "-c", "kova.cli.main", "gateway", "run"}, false},
      {{"less", "/tmp/kova gateway run.log"}, false},
      {{"kova", "gateway", "status"}, false},
      {{"kova", "gateway"}, false},
      {{"ssh", "-L", "18792:127.0.0.1:18792", "box", "kova", "gateway", "run"}, false},
      {{"sh", "-c", "kova gateway run"}, false},
      {{"/opt/kova-tools/bin/notkova", "gateway", "run"}, false},
      {{"pythonista", "kova", "gateway", "run"}, false},
      {{"kova gateway run"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& argument : c.arguments) line += argument + "|";
    EXPECT_EQ(is_kova_gateway(c.arguments), c.gateway) << line;
  }
}

// A process held when it was found is the one that gets the signal, by its descriptor or, where
// the kernel has none, by its start time checked first. Once it has gone and its id is another
// process's, that other process gets nothing.
TEST_F(Processes, AHeldProcessIsNeverMistakenForTheNextOneWithItsId) {
  if (testing::ran_where_process_ids_can_be_chosen()) return;
  testing::write_file(dir / "home/.keep", "");
  for (HoldBy by : {HoldBy::kBestAvailable, HoldBy::kStartTime}) {
    SCOPED_TRACE(by == HoldBy::kStartTime ? "by start time" : "by descriptor");
    auto first = spawn({"sleep", {"30"}}, env);
    ASSERT_TRUE(first.ok()) << first.error();
    const pid_t id = first->pid();
    // Its arguments are in place a moment after its name, once exec has laid them out.
    for (int i = 0; i < 500 && process_arguments(id).size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto held = HeldProcess::hold(id, by);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->has_ended());
    EXPECT_EQ(held->name(), "sleep");
    EXPECT_EQ(held->arguments(), (std::vector<std::string>{"sleep", "30"}));
    // A start time is counted in the kernel's ticks (10 ms): the next process must come later.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(first->kill().ok());
    ASSERT_TRUE(first->wait().ok());
    const std::string notes = dir / "home/notes";
    auto taker = testing::spawn_with_pid(
        {"sh", {"-c", "trap 'echo TERM >> \"$0\"' TERM; while :; do sleep 0.02; done", notes}}, env,
        id);
    if (!taker && testing::ran_in_a_pid_namespace_of_its_own()) return;
    ASSERT_TRUE(taker) << taker.error();
    ASSERT_TRUE(testing::wait_until_catching(id, SIGTERM));
    EXPECT_TRUE(held->has_ended());
    EXPECT_FALSE(held->signal(SIGTERM).ok());
    EXPECT_FALSE(held->signal_group(SIGTERM).ok());
    EXPECT_TRUE(held->name().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(testing::file_exists(notes)) << "the process that took the id was signalled";
    ASSERT_TRUE(taker->kill().ok());
    ASSERT_TRUE(taker->wait().ok());
  }
}

// With PATH unset a bare name is looked up where execvp would look, so sh is found.
TEST_F(Processes, RunsByNameWithoutPath) {
  env.unset("PATH");
  auto status = run({"sh", {"-c", "exit 7"}}, env);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status->text(), "exit status: 7");
}

TEST_F(Processes, ReleasingAHandleLeavesTheProcessRunning) {
  write_script(dir / "bin/sleeper", "exec sleep 30\n");
  pid_t pid;
  {
    auto child = spawn({"sleeper"}, env);
    ASSERT_TRUE(child.ok());
    pid = child->pid();
  }
  EXPECT_TRUE(testing::process_exists(pid));
  EXPECT_FALSE(testing::is_zombie(pid));
  Child reclaimed(pid);
  ASSERT_TRUE(reclaimed.kill().ok());
  ASSERT_TRUE(reclaimed.wait().ok());
}

TEST_F(Processes, ChildDoesNotInheritIgnoredSigpipe) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  testing::write_file(dir / "home/.keep", "");
  write_script(dir / "bin/sigpipe", "grep SigIgn /proc/self/status > \"$HOME/ign\"\n");
  auto status = run({"sigpipe"}, env);
  sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_TRUE(status.ok());
  std::string line = read_file(dir / "home/ign");
  unsigned long mask = std::stoul(line.substr(line.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ul << (SIGPIPE - 1)), 0ul) << line;
}

}  // namespace
}  // namespace kova

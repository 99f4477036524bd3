#include "tests/support/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kova::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kova-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& content, unsigned mode) {
  fs::create_directories(fs::path(path).parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  chmod(path.c_str(), mode);
}

void write_script(const std::string& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body, 0755);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool file_exists(const std::string& path) { return fs::exists(path); }

FixedEnvironment test_environment(const std::string& tools_dir, const std::string& home_dir) {
  return FixedEnvironment({"PATH=" + tools_dir + ":/usr/bin:/bin", "HOME=" + home_dir, "LC_ALL=C"});
}

std::string fake_gateway_path() { return KOVA_FAKE_GATEWAY; }

bool gateway_port_in_use() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(18792);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

FakeGateway::FakeGateway(std::vector<std::string> options) {
  if (gateway_port_in_use()) {
    throw std::runtime_error(
        "127.0.0.1:18792 is held by another program; stop it before running these tests");
  }
  std::string ready = dir_ / "ready";
  options.push_back("--ready-file");
  options.push_back(ready);
  Command command{fake_gateway_path(), options};
  auto child = spawn(command, system_environment());
  if (!child) throw std::runtime_error("cannot start the fake gateway: " + child.error());
  child_.emplace(std::move(child.value()));
  for (int i = 0; i < 1000; ++i) {
    if (file_exists(ready)) return;
    auto ended = child_->try_wait();
    if (ended.ok() && ended.value()) {
      throw std::runtime_error("the fake gateway exited: " + ended.value()->text());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop();
  throw std::runtime_error("the fake gateway did not start listening within 5 s");
}

FakeGateway::~FakeGateway() { stop(); }

void FakeGateway::stop() {
  if (!child_) return;
  (void)child_->kill();
  (void)child_->wait();
  child_.reset();
}

void poison(GatewayState& state) {
  try {
    auto lock = state.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

void write_fake_kova(const std::string& path, const std::vector<std::string>& gateway_options) {
  std::string command = "exec '" + fake_gateway_path() + "'";
  for (const auto& option : gateway_options) command += " '" + option + "'";
  write_script(path,
               "echo $$ > \"$HOME/kova.pid\"\n"
               "printf '%s\\n' \"$0\" \"$@\" > \"$HOME/kova.argv\"\n"
               "s=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); echo \"$s\" > \"$HOME/kova.streams\"\n" +
                   command + " kova gateway run\n");
}

bool process_exists(pid_t pid) { return kill(pid, 0) == 0; }

char process_state(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  size_t close_paren = stat.rfind(')');
  if (close_paren == std::string::npos || close_paren + 2 >= stat.size()) return 0;
  return stat[close_paren + 2];
}

bool is_zombie(pid_t pid) { return process_state(pid) == 'Z'; }

bool wait_for_state(pid_t pid, char state) {
  for (int i = 0; i < 1000; ++i) {
    if (process_state(pid) == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::vector<std::string> running_with(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command = read_file(entry.path() / "cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (command.find(text) != std::string::npos) found.push_back(name + ": " + command);
  }
  return found;
}

std::vector<pid_t> live_group_members(pid_t pgid) {
  std::vector<pid_t> members;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = read_file(entry.path() / "stat");
    size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) continue;
    std::istringstream fields(stat.substr(close_paren + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    if (fields >> state >> parent >> group && group == pgid && state != 'Z' && state != 'X') {
      members.push_back(std::stoi(name));
    }
  }
  return members;
}

bool wait_until_catching(pid_t pid, int signal_number) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  for (int i = 0; i < 1000; ++i) {
    std::string status = read_file(path);
    size_t at = status.find("SigCgt:");
    if (at != std::string::npos &&
        (std::stoull(status.substr(at + 7), nullptr, 16) >> (signal_number - 1)) & 1) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool wait_until_gone(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (!process_exists(pid) || is_zombie(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace kova::testing

/*
 * Answers questions about other processes, mostly by reading /proc afresh on each call, so no
 * state is kept between calls. Small readers turn one process's files into text or a stream of
 * fields, and both the single-process checks and the scans over numeric entries are built on them.
 * The waits poll such a check until it holds or the tries run out. Each answer is a snapshot that
 * may be out of date by the time it is used.
 */
#include "tests/support/processes.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace kova::testing {
namespace {

// A process that has gone gives an empty string, since nothing is copied from a stream that did
// not open.
std::string proc_file(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fields of /proc/PID/stat after the command name, which may itself hold blanks and
// parentheses: the state letter first, then the parent's id.
std::istringstream stat_fields(pid_t pid) {
  std::string stat = proc_file(pid, "stat");
  // The last parenthesis closes the name: "42 (a) b) S 7 42" leaves " S 7 42", where a search from
  // the front would stop inside the name.
  size_t close_paren = stat.rfind(')');
  return std::istringstream(close_paren == std::string::npos ? "" : stat.substr(close_paren + 1));
}

// Tests before the first pause, so a condition that already holds costs no wait. The 1000 pauses
// of 5 ms make the 5 s; the time spent in `done` comes on top.
bool within_5s(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

bool process_exists(pid_t pid) { return kill(pid, 0) == 0; }

char process_state(pid_t pid) {
  // Stays 0 when the stream is empty, as a failed read of a char leaves it alone.
  char state = 0;
  stat_fields(pid) >> state;
  return state;
}

// A leader whose own thread has returned shows Z while its other threads are still on their
// way out; only once they are gone has the process ended and can be collected.
bool is_zombie(pid_t pid) {
  if (process_state(pid) != 'Z') return false;
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  // The task folder has one entry per thread, so one entry means that only the leader is left.
  return !error && std::distance(tasks, std::filesystem::directory_iterator()) <= 1;
}

bool wait_for_state(pid_t pid, char state) {
  return within_5s([&] { return process_state(pid) == state; });
}

// Every process id now in /proc.
std::vector<pid_t> all_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Skips entries such as "self" and "meminfo", on which stoi would throw.
    if (name.find_first_not_of("0123456789") == std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

std::vector<pid_t> live_group_members(pid_t pgid) {
  std::vector<pid_t> found;
  for (pid_t pid : all_processes()) {
    char state = 0;
    pid_t up = 0;
    pid_t group = 0;
    // From " S 7 42" this reads state S, parent 7, group 42. A process that ended after the
    // listing fails the read and is passed over.
    if (stat_fields(pid) >> state >> up >> group && group == pgid && state != 'Z' && state != 'X') {
      found.push_back(pid);
    }
  }
  return found;
}

std::vector<std::string> running_with(const std::string& text) {
  std::vector<std::string> found;
  for (pid_t pid : all_processes()) {
    std::string command = proc_file(pid, "cmdline");
    // Arguments are separated by NUL bytes; with blanks instead, `text` may span several of them,
    // as in "gateway run".
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (command.find(text) != std::string::npos) found.push_back(std::to_string(pid) + ": " + command);
  }
  return found;
}

bool descends_from(pid_t pid, pid_t ancestor) {
  // Climbs one parent per step and stops at process 1, which therefore never matches as an
  // ancestor. The cap ends the climb even if the links change meanwhile.
  for (int depth = 0; pid > 1 && depth < 64; ++depth) {
    if (pid == ancestor) return true;
    char state = 0;
    pid_t up = 0;
    if (!(stat_fields(pid) >> state >> up)) return false;
    pid = up;
  }
  return false;
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string state;
    pid_t up = 0;
    if (stat_fields(std::stoi(name)) >> state >> up && up == parent) found.push_back(std::stoi(name));
  }
  return found;
}

std::vector<std::string> open_descriptors(pid_t pid) {
  std::vector<std::string> found;
  // Throws a filesystem_error when the folder cannot be read, for instance because the process has
  // gone.
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

int thread_count() {
  std::istringstream status(proc_file(getpid(), "status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

bool wait_until_named(pid_t pid, const std::string& name) {
  // The kernel ends comm with a newline and keeps at most 15 characters of the name, so `name`
  // must be no longer.
  return within_5s([&] { return proc_file(pid, "comm") == name + "\n"; });
}

bool wait_until_catching(pid_t pid, int signal_number) {
  return within_5s([&] {
    std::string status = proc_file(pid, "status");
    // The mask after the label is hexadecimal, with bit n-1 for signal n: SIGTERM, 15, is bit 14,
    // or 4000.
    size_t at = status.find("SigCgt:");
    return at != std::string::npos &&
           ((std::stoull(status.substr(at + 7), nullptr, 16) >> (signal_number - 1)) & 1);
  });
}

bool wait_until_gone(pid_t pid) {
  return within_5s([&] { return !process_exists(pid) || is_zombie(pid); });
}

}  // namespace kova::testing

#include "runtime/installs_in_flight.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "runtime/process.h"
#include "runtime/process_ending.h"

namespace kova {
namespace {

struct Run {
  pid_t group_leader;
  std::string temp_file;
};

// The runs in flight. The lock is held for the whole of the exit's ending, so no run's leader is
// collected (by finish() and then its own thread) while its group is being signalled.
struct Registry {
  std::mutex mutex;
  bool ending = false;
  unsigned long last_id = 0;
  std::map<unsigned long, Run> runs;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// After SIGKILL a process goes in a moment, unless the kernel holds it; the file is removed once
// nothing of the run can write it again.
constexpr std::chrono::milliseconds kExitKillWait{500};

}  // namespace

InstallInFlight::InstallInFlight(pid_t group_leader, std::string temp_file) {
  Registry& runs = registry();
  std::lock_guard<std::mutex> guard(runs.mutex);
  if (runs.ending) return;
  id_ = ++runs.last_id;
  runs.runs.emplace(id_, Run{group_leader, std::move(temp_file)});
}

void InstallInFlight::finish() {
  if (id_ == 0) return;
  Registry& runs = registry();
  std::lock_guard<std::mutex> guard(runs.mutex);
  runs.runs.erase(id_);
  id_ = 0;
}

void end_installs_in_flight(Clock& clock, std::chrono::milliseconds grace) {
  Registry& runs = registry();
  std::lock_guard<std::mutex> guard(runs.mutex);
  runs.ending = true;
  // Commands run one at a time, so there is one run at most. Each is looked at through a handle
  // of our own that only signals and looks: the run's thread still owns its child and collects
  // it, and dropping this handle releases nothing.
  for (const auto& [id, run] : runs.runs) {
    Child child(run.group_leader, true);
    (void)end_group_and_wait(child, clock, grace, kExitKillWait);
    if (!run.temp_file.empty()) unlink(run.temp_file.c_str());
  }
}

}  // namespace kova

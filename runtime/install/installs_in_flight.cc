#include "runtime/install/installs_in_flight.h"

#include <unistd.h>

#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/process/held_process.h"
#include "runtime/process/os_error.h"
#include "runtime/process/platform.h"
#include "runtime/process/process_ending.h"

namespace kova {
namespace {

using std::chrono::milliseconds;

// After SIGKILL a process goes in a moment, unless the kernel holds it; the file is removed once
// nothing of the run can write it again.
constexpr milliseconds kExitKillWait{500};

// $1 is the run's process group, $2 its temporary file or empty. Standard input is a pipe whose
// other end only the launcher holds, and the launcher never writes to it: it dismisses the
// watcher with SIGKILL once the run is over. So `read` returns only when the launcher has gone,
// however it ended. The group then gets what the launcher's own exit would have sent it, from the
// same source with the same constants, so the two cannot drift apart: SIGTERM and SIGCONT, the
// grace, SIGKILL; each only while the group still has a member, so that a group id freed
// meanwhile is signalled as little as can be. The file goes last, once nothing of the run can
// write it again.
std::string watcher_script() {
  return "read -r line; " + end_group_politely_in_shell(kInstallExitGrace, kExitKillWait) +
         "; [ -z \"$2\" ] || rm -f -- \"$2\"";
}

// The run's own thread owns its leader and collects it only after finish(), which waits for the
// record's lock: until then neither the leader's id nor its group's can pass to another process.
// The record holds the leader apart from that thread's Child, so looking at it never takes the
// owner's status.
struct Run {
  std::optional<HeldProcess> group_leader;
  std::string temp_file;
  Child watcher;
  int watcher_pipe;  // the launcher's end; -1 once the watcher is dismissed
};

// The runs in flight. The lock is held for the whole of the exit's ending, so no run's leader is
// collected (by finish() and then its own thread) while its group is being signalled. Runs start
// under it too, so none starts once the exit has begun.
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

// The watcher runs /bin/sh rather than the `sh` along PATH, and finds its `sleep` and `rm` in
// the system's folders: uv's own runs need no PATH, and a PATH that lacks them must not leave a
// run unwatched, or have the watcher skip the grace and go straight to SIGKILL.
constexpr std::string_view kWatcherPath = "/usr/bin:/bin";

Result<std::pair<Child, int>> start_watcher(pid_t group, const std::string& temp_file,
                                            const Environment& launcher_env) {
  LayeredEnvironment env(launcher_env);
  env.put("PATH", std::string(kWatcherPath));
  int ends[2];
  if (int rc = make_private_pipe(ends)) return Error{os_error_text(rc)};
  Command watcher{"/bin/sh",
                  {"-c", watcher_script(), "sh", std::to_string(group), temp_file}};
  watcher.in_descriptor = ends[0];
  watcher.out = watcher.err = Stream::kNull;
  // Apart from the launcher's group, so that a signal to that group (Ctrl-C in its terminal, a
  // session ending it) leaves the watcher to do its work.
  watcher.own_process_group = true;
  auto child = spawn(watcher, env);
  close(ends[0]);
  if (!child) {
    close(ends[1]);
    return Error{child.error()};
  }
  return std::pair<Child, int>(std::move(*child), ends[1]);
}

// SIGKILL ends the watcher in its `read`, before its end of the pipe can tell it anything; only
// then is ours closed. It is our own child and not yet collected, so its id is safe to signal,
// and after SIGKILL it is collected at once.
void dismiss_watcher(Run& run) {
  if (run.watcher_pipe < 0) return;
  (void)run.watcher.kill();
  (void)run.watcher.wait();
  close(run.watcher_pipe);
  run.watcher_pipe = -1;
}

}  // namespace

Result<std::unique_ptr<InstallInFlight>> InstallInFlight::start(const Command& command,
                                                                const Environment& env,
                                                                Clock& clock,
                                                                std::string temp_file) {
  Registry& runs = registry();
  std::lock_guard<std::mutex> guard(runs.mutex);
  if (runs.ending) return std::unique_ptr<InstallInFlight>();
  Command grouped = command;
  grouped.own_process_group = true;
  auto child = spawn(grouped, env);
  if (!child) return Error{child.error()};
  auto watcher = start_watcher(child->pid(), temp_file, env);
  if (!watcher) {
    (void)end_child_group_and_collect(*child, clock, kInstallExitGrace);
    return Error{watcher.error()};
  }
  const unsigned long id = ++runs.last_id;
  runs.runs.emplace(id, Run{HeldProcess::hold(child->pid()), std::move(temp_file), std::move(watcher->first),
                            watcher->second});
  return std::unique_ptr<InstallInFlight>(new InstallInFlight(std::move(*child), id));
}

void InstallInFlight::finish() {
  if (id_ == 0) return;
  Registry& runs = registry();
  std::lock_guard<std::mutex> guard(runs.mutex);
  if (auto run = runs.runs.find(id_); run != runs.runs.end()) {
    dismiss_watcher(run->second);
    runs.runs.erase(run);
  }
  id_ = 0;
}

void end_installs_in_flight(Clock& clock, milliseconds grace) {
  Registry& runs = registry();
  std::lock_guard<std::mutex> guard(runs.mutex);
  runs.ending = true;
  // Commands run one at a time, so there is one run at most.
  for (auto& [id, run] : runs.runs) {
    if (run.group_leader) (void)end_held_group_and_wait(*run.group_leader, clock, grace, kExitKillWait);
    if (!run.temp_file.empty()) unlink(run.temp_file.c_str());
    dismiss_watcher(run);
  }
}

bool installs_closed() {
  Registry& runs = registry();
  std::lock_guard<std::mutex> guard(runs.mutex);
  return runs.ending;
}

}  // namespace kova

#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/base/result.h"
#include "runtime/process/process.h"

namespace kova {

/// How long the installs still running get to end when the launcher ends, before SIGKILL: the
/// installer's shell and uv end at once on SIGTERM; the user is closing the window.
inline constexpr std::chrono::milliseconds kInstallExitGrace{1000};

/// One installer run (the leader of a process group of its own) recorded as in flight for as long
/// as this lives, with the temporary file it writes to, if any, and a watcher beside it that ends
/// the group and removes the file should the launcher die without a word (SIGKILL). Thread-safe.
class InstallInFlight {
 public:
  /// Starts `command` in a group of its own, then its watcher, and records the run, all under the
  /// record's lock: once the launcher's exit has begun nothing is started, and the answer is no
  /// run (nullptr). Fails with the system's error text when either cannot start; a run whose
  /// watcher cannot start is ended on `clock` first.
  static Result<std::unique_ptr<InstallInFlight>> start(const Command& command,
                                                        const Environment& env, Clock& clock,
                                                        std::string temp_file = {});
  ~InstallInFlight() { finish(); }
  InstallInFlight(const InstallInFlight&) = delete;
  InstallInFlight& operator=(const InstallInFlight&) = delete;

  /// The run's leader, owned here; collect it only after finish().
  Child& child() { return child_; }
  /// Dismisses the watcher and takes the run off the record; call it before the leader is
  /// collected, whose id could then pass to another process. Waits while the launcher's exit is
  /// ending the runs.
  void finish();

 private:
  InstallInFlight(Child child, unsigned long id) : child_(std::move(child)), id_(id) {}

  Child child_;
  unsigned long id_ = 0;
};

/// Ends every install in flight and refuses any later one, on the launcher's way out: SIGTERM
/// and SIGCONT to each run's group, up to `grace` on `clock` for them to end, SIGKILL to what is
/// left, a moment for it to go, every run's temporary file removed and its watcher dismissed. The
/// leaders are left uncollected for their own threads. Returns at once when nothing is in flight.
void end_installs_in_flight(Clock& clock = system_clock(),
                            std::chrono::milliseconds grace = kInstallExitGrace);

/// Whether end_installs_in_flight has begun: the launcher is on its way out, and nothing started
/// now would be ended with it.
bool installs_closed();

}  // namespace kova

#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "runtime/clock.h"

namespace kova {

/// How long the installs still running get to end when the launcher ends, before SIGKILL: the
/// installer's shell and uv end at once on SIGTERM; the user is closing the window.
inline constexpr std::chrono::milliseconds kInstallExitGrace{1000};

/// One installer run (the leader of a process group of its own) recorded as in flight for as long
/// as this lives, with the temporary file it writes to, if any. Thread-safe.
class InstallInFlight {
 public:
  InstallInFlight(pid_t group_leader, std::string temp_file = {});
  ~InstallInFlight() { finish(); }
  InstallInFlight(const InstallInFlight&) = delete;
  InstallInFlight& operator=(const InstallInFlight&) = delete;

  /// False when the launcher has already begun to end: the run was not recorded, and the caller
  /// ends it itself.
  bool recorded() const { return id_ != 0; }
  /// Takes the run off the record; call it before the leader is collected, whose id could then
  /// pass to another process. Waits while the launcher's exit is ending the runs.
  void finish();

 private:
  unsigned long id_ = 0;
};

/// Ends every install in flight and refuses any later one, on the launcher's way out: SIGTERM
/// and SIGCONT to each run's group, up to `grace` on `clock` for them to end, SIGKILL to what is
/// left, a moment for it to go, and every run's temporary file removed. The leaders are left
/// uncollected for their own threads. Returns at once when nothing is in flight.
void end_installs_in_flight(Clock& clock = system_clock(),
                            std::chrono::milliseconds grace = kInstallExitGrace);

/// Whether end_installs_in_flight has begun: the launcher is on its way out, and nothing started
/// now would be ended with it.
bool installs_closed();

}  // namespace kova

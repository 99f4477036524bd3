#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/base/result.h"

namespace kova {

/// How a process that is not our child is pinned to the one process it was when found.
enum class HoldBy {
  /// A process descriptor where the kernel has them, else the start time.
  kBestAvailable,
  /// The process's start time, checked before each signal.
  kStartTime,
};

/// A process that is not our child (a port's holder; a run another thread owns), held from the
/// moment it is found so that a signal meant for it never reaches a process that took its id
/// later. It is never waited for or collected: that is its parent's business. Move-only; dropping
/// it signals nothing.
class HeldProcess {
 public:
  /// Holds the process now; nothing when it has already gone.
  static std::optional<HeldProcess> hold(pid_t pid, HoldBy by = HoldBy::kBestAvailable);
  HeldProcess(HeldProcess&& other) noexcept;
  HeldProcess& operator=(HeldProcess&& other) noexcept;
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;
  ~HeldProcess();

  pid_t pid() const { return pid_; }
  /// Sends the signal to the process held; fails, reaching nobody, once it has gone.
  Result<void> signal(int signal_number);
  /// Sends the signal to the process group the held process leads (its id is the group's), while
  /// the process, or its zombie, still keeps that id from passing to another group.
  Result<void> signal_group(int signal_number);
  /// Whether the process held no longer runs: ended (a zombie counts) or gone.
  bool has_ended();
  /// Stopped by a signal or a debugger (state T or t).
  bool stopped();
  /// The program's short name as the system keeps it, empty once gone.
  std::string name();
  /// Its arguments, argv[0] first; empty once gone, or when they cannot be read.
  std::vector<std::string> arguments();

 private:
  HeldProcess(pid_t pid, int descriptor, unsigned long long start_time)
      : pid_(pid), descriptor_(descriptor), start_time_(start_time) {}
  /// Whether the id still names the process held.
  bool still_held();
  /// kill(target, …) once still_held() says the id is still the one held.
  Result<void> signal_by_id(pid_t target, int signal_number);

  pid_t pid_ = -1;
  int descriptor_ = -1;
  unsigned long long start_time_ = 0;
};

}  // namespace kova

/*
 * Reads the kernel's record of a process through libproc to tell whether an id still names the
 * process it named when hold() ran. Each query fetches the record anew and compares start times as
 * well as any state it needs.
 */
#include <libproc.h>
#include <sys/proc.h>
#include <sys/proc_info.h>

#include "runtime/process/held_process.h"
#include "runtime/process/platform.h"

// macOS has no process descriptors: a process is pinned by its start time, checked before each
// signal.
namespace kova {
namespace {

std::optional<proc_bsdinfo> read_info(pid_t pid) {
  proc_bsdinfo info{};
  if (proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, sizeof info) != static_cast<int>(sizeof info)) {
    return std::nullopt;
  }
  return info;
}

// Seconds and microseconds fold into one number, so 5 s and 20 µs give 5000020.
unsigned long long start_time_of(const proc_bsdinfo& info) {
  return static_cast<unsigned long long>(info.pbi_start_tvsec) * 1000000ull +
         static_cast<unsigned long long>(info.pbi_start_tvusec);
}

}  // namespace

// The descriptor stays -1, so the destructor has nothing to close.
std::optional<HeldProcess> HeldProcess::hold(pid_t pid, HoldBy) {
  if (pid <= 0) return std::nullopt;
  auto info = read_info(pid);
  if (!info) return std::nullopt;
  return HeldProcess(pid, -1, start_time_of(*info));
}

bool HeldProcess::still_held() {
  if (pid_ <= 0) return false;
  auto info = read_info(pid_);
  return info && start_time_of(*info) == start_time_;
}

Result<void> HeldProcess::signal(int signal_number) { return signal_by_id(pid_, signal_number); }

bool HeldProcess::has_ended() {
  auto info = read_info(pid_);
  // A different start time means the id has passed on, so the held process has ended.
  return !info || start_time_of(*info) != start_time_ || info->pbi_status == SZOMB;
}

bool HeldProcess::stopped() {
  auto info = read_info(pid_);
  return info && start_time_of(*info) == start_time_ && info->pbi_status == SSTOP;
}

}  // namespace kova

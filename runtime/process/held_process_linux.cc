#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>


#include "runtime/process/held_process.h"
#include "runtime/process/os_error.h"
#include "runtime/process/platform.h"
#include "runtime/process/platform_linux.h"

namespace kova {
namespace {

// -1 with errno ENOSYS on a kernel or C library without process descriptors (before Linux 5.3).
int open_process_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

int send_through_descriptor(int descriptor, int signal_number) {
#ifdef SYS_pidfd_send_signal
  return static_cast<int>(syscall(SYS_pidfd_send_signal, descriptor, signal_number, nullptr, 0));
#else
  (void)descriptor;
  (void)signal_number;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

std::optional<HeldProcess> HeldProcess::hold(pid_t pid, HoldBy by) {
  if (pid <= 0) return std::nullopt;
  int descriptor = -1;
  if (by == HoldBy::kBestAvailable) {
    // Pinned before anything is read of it: the start time read next is then the pinned
    // process's as long as the descriptor still reaches it afterwards. Close-on-exec from the
    // start: no child of ours can hold the process too.
    descriptor = open_process_descriptor(pid);
    if (descriptor < 0 && errno == ESRCH) return std::nullopt;
  }
  auto stat = read_proc_stat(pid);
  if (stat && descriptor >= 0 && send_through_descriptor(descriptor, 0) != 0) stat.reset();
  if (!stat) {
    if (descriptor >= 0) close(descriptor);
    return std::nullopt;
  }
  return HeldProcess(pid, descriptor, stat->start_time);
}

bool HeldProcess::still_held() {
  if (pid_ <= 0) return false;
  if (descriptor_ >= 0) return send_through_descriptor(descriptor_, 0) == 0;
  auto stat = read_proc_stat(pid_);
  return stat && stat->start_time == start_time_;
}

Result<void> HeldProcess::signal(int signal_number) {
  if (descriptor_ >= 0) {
    if (send_through_descriptor(descriptor_, signal_number) == 0) return {};
    return Error{os_error_text(errno)};
  }
  return signal_by_id(pid_, signal_number);
}

bool HeldProcess::has_ended() {
  if (descriptor_ >= 0) {
    // The descriptor becomes readable when the process ends, zombie or not.
    pollfd ready{descriptor_, POLLIN, 0};
    int rc;
    do {
      rc = poll(&ready, 1, 0);
    } while (rc < 0 && errno == EINTR);
    return rc != 0;
  }
  auto stat = read_proc_stat(pid_);
  return !stat || stat->start_time != start_time_ || stat->state == 'Z' || stat->state == 'X';
}

bool HeldProcess::stopped() {
  if (!still_held()) return false;
  auto stat = read_proc_stat(pid_);
  return stat && (stat->state == 'T' || stat->state == 't');
}

}  // namespace kova

#include "runtime/process/held_process.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "runtime/process/os_error.h"
#include "runtime/process/platform.h"

namespace kova {

HeldProcess::HeldProcess(HeldProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      start_time_(other.start_time_) {}

HeldProcess& HeldProcess::operator=(HeldProcess&& other) noexcept {
  if (this == &other) return *this;
  if (descriptor_ >= 0) close(descriptor_);
  pid_ = std::exchange(other.pid_, -1);
  descriptor_ = std::exchange(other.descriptor_, -1);
  start_time_ = other.start_time_;
  return *this;
}

// Checked just before the signal: the id could pass to another process only in between.
Result<void> HeldProcess::signal_by_id(pid_t target, int signal_number) {
  if (!still_held()) return Error{os_error_text(ESRCH)};
  if (::kill(target, signal_number) != 0) return Error{os_error_text(errno)};
  return {};
}

Result<void> HeldProcess::signal_group(int signal_number) {
  return signal_by_id(-pid_, signal_number);
}

HeldProcess::~HeldProcess() {
  if (descriptor_ >= 0) close(descriptor_);
}

// Read first and trusted only if the id still names the process held afterwards: checked
// before, the read could be of whatever took the id in between.
std::string HeldProcess::name() {
  std::string name = process_name(pid_);
  return still_held() ? name : std::string();
}

std::vector<std::string> HeldProcess::arguments() {
  auto arguments = process_arguments(pid_);
  return still_held() ? arguments : std::vector<std::string>();
}

}  // namespace kova

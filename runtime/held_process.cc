/*
 * Recognises a kova gateway by its argument list, and names or signals a process only while
 * still_held() confirms it. Once that check fails, reads come back empty and signals return an
 * ESRCH error. Each handle owns its descriptor, and moving transfers it.
 */
#include "runtime/held_process.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "runtime/os_error.h"
#include "runtime/platform.h"

namespace kova {
namespace {

std::string_view base_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// python, python3, python3.12: what uv's entry-point scripts name on their first line.
bool is_python(std::string_view path) {
  std::string_view name = base_name(path);
  if (!name.starts_with("python")) return false;
  // Plain python leaves an empty rest, which passes; python3-config leaves "3-config", which
  // fails.
  return name.substr(6).find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

bool is_kova_gateway(const std::vector<std::string>& arguments) {
  // Index of the kova word: python3 /x/kova gateway run puts it at 1, so four arguments are
  // needed. Later ones are ignored.
  size_t kova = 0;
  if (!arguments.empty() && is_python(arguments[0])) kova = 1;
  if (arguments.size() < kova + 3 || base_name(arguments[kova]) != "kova") return false;
  return arguments[kova + 1] == "gateway" && arguments[kova + 2] == "run";
}

// The source is left with -1, so its destructor cannot close the descriptor moved here.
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
  // A negative target reaches a whole process group, so pid_ must be its leader's id.
  return signal_by_id(-pid_, signal_number);
}

HeldProcess::~HeldProcess() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::string HeldProcess::name() { return still_held() ? process_name(pid_) : std::string(); }

// An empty list fails is_kova_gateway, so a process no longer held never passes for a gateway.
std::vector<std::string> HeldProcess::arguments() {
  return still_held() ? process_arguments(pid_) : std::vector<std::string>();
}

}  // namespace kova

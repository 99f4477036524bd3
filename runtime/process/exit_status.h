#pragma once

#include <string>

namespace kova {

/// How a process ended, as returned by waitpid.
class ExitStatus {
 public:
  explicit ExitStatus(int wait_status) : wait_status_(wait_status) {}
  static ExitStatus exited(int code);
  static ExitStatus signaled(int signal_number, bool core_dumped = false);

  /// Exited normally with code 0.
  bool success() const;
  /// "exit status: 1", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
  std::string text() const;
  int raw() const { return wait_status_; }

 private:
  int wait_status_;
};

/// The conventional name of a signal ("SIGKILL"), or nullptr for a number without one.
const char* signal_name(int signal_number);

}  // namespace kova

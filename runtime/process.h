#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/environment.h"
#include "runtime/result.h"

namespace kova {

/// Where one standard stream of a child goes.
enum class Stream { kInherit, kNull };

/// One program run: the program (a path, or a bare name looked up along the environment's PATH),
/// its arguments (without argv[0]) and its standard streams. Arguments are never joined into a
/// shell string.
struct Command {
  std::string program;
  std::vector<std::string> args;
  Stream in = Stream::kInherit;
  Stream out = Stream::kInherit;
  Stream err = Stream::kInherit;
  /// Starts the program as the leader of a process group of its own: a signal meant for the
  /// launcher's group (Ctrl-C in its terminal) passes it by, and signal() reaches its helpers too.
  bool own_process_group = false;
};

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

/// A started child process. Dropping the handle releases it: the process is neither signalled
/// nor waited for.
class Child {
 public:
  /// `group_leader`: the child leads a process group of its own (Command::own_process_group).
  explicit Child(pid_t pid, bool group_leader = false) : pid_(pid), group_leader_(group_leader) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() = default;

  pid_t pid() const { return pid_; }
  /// Blocks until the process ends (retrying on EINTR); the status is kept and returned again later.
  Result<ExitStatus> wait();
  /// The status if the process has ended (collecting it), nothing while it runs.
  Result<std::optional<ExitStatus>> try_wait();
  /// Whether the process has ended, without collecting its status: an ended child stays a zombie,
  /// so its id (and its group's) cannot pass to another process until it is collected.
  Result<bool> has_ended();
  /// Sends the signal to the process itself and, for a group leader, to its whole group too, so
  /// neither a helper left in the group nor a leader that moved out of it is missed. A successful
  /// no-op once the status has been collected; fails only when neither could be signalled.
  Result<void> signal(int signal_number);
  /// signal(SIGKILL).
  Result<void> kill();

 private:
  pid_t pid_;
  bool group_leader_ = false;
  std::optional<ExitStatus> status_;
};

/// The full path of `name` along the environment's PATH: the first regular file (after following
/// symlinks) that the user may execute. Nothing if PATH is unset, holds no match, or on any error.
std::optional<std::string> find_on_path(const std::string& name, const Environment& env);

/// Starts a program with the environment's variables. The child receives no descriptor of the
/// launcher beyond 0, 1 and 2, and default signal dispositions. A failure to start is the system's
/// error text, e.g. "No such file or directory (os error 2)".
Result<Child> spawn(const Command& command, const Environment& env);

/// Waits for the child on a thread of its own, so that it never lingers as a zombie; nobody waits
/// for that thread. Should no thread be had, the child is released unreaped.
void reap_in_background(Child child);

/// How long a child of ours gets between SIGTERM and SIGKILL: time for a gateway to close its
/// connections and write what it holds in memory, short enough for a user waiting on a button.
inline constexpr std::chrono::milliseconds kStopGrace{5000};
/// How long a child is waited for after SIGKILL before its handle is released unreaped; only a
/// process stuck in the kernel (a hung network file system) takes longer than a moment.
inline constexpr std::chrono::milliseconds kKillWait{2000};

/// Ends a child: SIGTERM (through signal()), polls on `clock` until it has ended or `grace` is
/// over, then SIGKILL and at most kKillWait more. Once the process has ended, anything left in its
/// group gets SIGKILL before the process is collected. Returns as soon as it has been collected,
/// with its status; nothing when it still has not ended (or cannot be polled): the caller then
/// releases the handle. Never waits without a bound.
std::optional<ExitStatus> end_child(Child& child, Clock& clock,
                                    std::chrono::milliseconds grace = kStopGrace);

/// Starts a program and waits for it to end.
Result<ExitStatus> run(const Command& command, const Environment& env);

}  // namespace kova

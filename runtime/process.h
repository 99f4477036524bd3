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
  /// When set, standard input is this descriptor of the launcher instead of `in`; the launcher
  /// keeps its own copy.
  int in_descriptor = -1;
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
/// nor waited for. A handle of no process (moved from, or made for pid -1) signals nobody and
/// waits for nothing.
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
  bool group_leader() const { return group_leader_; }
  /// Blocks until the process ends (retrying on EINTR); the status is kept and returned again later.
  /// Fails for a handle of no process, and when someone else collected the process (ECHILD).
  Result<ExitStatus> wait();
  /// The status if the process has ended (collecting it), nothing while it runs.
  Result<std::optional<ExitStatus>> try_wait();
  /// Whether the process has ended, without collecting its status: an ended child stays a zombie,
  /// so its id (and its group's) cannot pass to another process until it is collected. A handle of
  /// no process, or one collected elsewhere (ECHILD), has ended.
  Result<bool> has_ended();
  /// Sends the signal to the process itself and, for a group leader, to its whole group too, so
  /// neither a helper left in the group nor a leader that moved out of it is missed. A successful
  /// no-op once the status has been collected, here or elsewhere, and for a handle of no process:
  /// the id may then be another's. Fails only when neither could be signalled.
  Result<void> signal(int signal_number);
  /// signal(SIGKILL).
  Result<void> kill();

 private:
  bool may_signal() const { return pid_ > 0 && !status_ && !collected_elsewhere_; }

  pid_t pid_ = -1;
  bool group_leader_ = false;
  bool collected_elsewhere_ = false;
  std::optional<ExitStatus> status_;
};

/// The full path of `name` along the environment's PATH: the first regular file (after following
/// symlinks) that the user may execute. With PATH unset, the system's default path (as execvp
/// searches it). Only absolute folders are searched: an empty or relative entry never stands for
/// the working directory. Nothing when there is no match, or on any error.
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

/// Asks a child to end: SIGTERM, then SIGCONT, both through signal(), so that a stopped process
/// (a debugger, a job-control stop) gets to act on the SIGTERM instead of waiting out the grace.
void ask_to_end(Child& child);

/// Whether the child has ended and, for a group leader, no live process is left in its group.
/// Nothing is collected. A group that cannot be listed counts as empty.
bool nothing_left(Child& child);

/// Ends a child and everything in its group without collecting it: ask_to_end, polls on `clock`
/// until nothing_left or `grace` is over, then SIGKILL and at most `kill_wait` more. Whatever
/// the group still holds then gets SIGKILL too. Returns whether the child itself has ended; its
/// status stays for its owner to collect.
bool end_group(Child& child, Clock& clock, std::chrono::milliseconds grace = kStopGrace,
               std::chrono::milliseconds kill_wait = kKillWait);

/// end_group, then collects the child. Returns its status once collected; nothing when it still
/// has not ended (or cannot be polled): the caller then releases the handle. Never waits without
/// a bound.
std::optional<ExitStatus> end_child(Child& child, Clock& clock,
                                    std::chrono::milliseconds grace = kStopGrace);

/// Starts a program and waits for it to end.
Result<ExitStatus> run(const Command& command, const Environment& env);

}  // namespace kova

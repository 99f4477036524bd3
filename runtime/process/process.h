#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/base/environment.h"
#include "runtime/base/result.h"
#include "runtime/process/exit_status.h"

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

/// A started child process, ours to signal, wait for and collect. A process that is not our child
/// is never held as one: see HeldProcess. Dropping the handle releases it: the process is neither signalled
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

/// Starts a program with the environment's variables. The child receives no descriptor of the
/// launcher beyond 0, 1 and 2, and default signal dispositions. A failure to start is the system's
/// error text, e.g. "No such file or directory (os error 2)".
Result<Child> spawn(const Command& command, const Environment& env);

/// Waits for the child on a thread of its own, so that it never lingers as a zombie; nobody waits
/// for that thread. Should no thread be had, the child is released unreaped.
void reap_in_background(Child child);

/// Starts a program and waits for it to end.
Result<ExitStatus> run(const Command& command, const Environment& env);

}  // namespace kova

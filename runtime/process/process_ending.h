#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/process/exit_status.h"
#include "runtime/process/held_process.h"
#include "runtime/process/process.h"

namespace kova {

/// How long a process gets between SIGTERM and SIGKILL (or, for one that is not ours, between
/// SIGTERM and giving up on it): time for a gateway to close its connections and write what it
/// holds in memory, short enough for a user waiting on a button.
inline constexpr std::chrono::milliseconds kStopGrace{5000};
/// How long a child is waited for after SIGKILL before its handle is released unreaped; only a
/// process stuck in the kernel (a hung network file system) takes longer than a moment.
inline constexpr std::chrono::milliseconds kKillWait{2000};

/// What the one polite ending acts on: a process with whatever else it covers (its group).
class EndingTarget {
 public:
  virtual ~EndingTarget() = default;
  /// Sends the signal to everything the target covers; a failure reaches nobody and is not told.
  virtual void send(int signal_number) = 0;
  /// Whether nothing of the target runs any more. Collects nothing.
  virtual bool gone() = 0;
  /// Whether SIGKILL may reach it: only a child of ours, never a process we merely found.
  virtual bool ours() const = 0;
};

/// How often an ending asks whether its target has gone.
inline constexpr std::chrono::milliseconds kEndPollInterval{50};

/// The one polite ending: SIGTERM and SIGCONT (so that a stopped process gets to act on the
/// SIGTERM), then up to `grace` on `clock` for the target to go. Only a target that is ours gets
/// SIGKILL after the grace, and up to `kill_wait` more. Signals and waits, never collects.
/// Returns whether the target has gone.
bool end_politely(EndingTarget& target, Clock& clock,
                  std::chrono::milliseconds grace = kStopGrace,
                  std::chrono::milliseconds kill_wait = kKillWait);

/// The polite ending for a child of ours and everything in its group, then SIGKILL to whatever the
/// group still holds. Returns whether the child itself has ended; its status stays for its owner
/// to collect.
bool end_child_group_and_wait(Child& child, Clock& clock,
                              std::chrono::milliseconds grace = kStopGrace,
                              std::chrono::milliseconds kill_wait = kKillWait);

/// end_child_group_and_wait, then collects the child. Returns its status once collected; nothing
/// when it still has not ended (or cannot be polled): the caller then releases the handle. Never waits
/// without a bound.
std::optional<ExitStatus> end_child_group_and_collect(Child& child, Clock& clock,
                                                      std::chrono::milliseconds grace = kStopGrace);

/// The polite ending for a group of ours whose leader another thread owns and collects, so that
/// it is held here rather than made a second Child: SIGTERM and SIGCONT, the grace, then SIGKILL,
/// each sent to the group only while its held leader (or its zombie) keeps the group's id.
/// Returns whether the group has gone.
bool end_held_group_and_wait(HeldProcess& leader, Clock& clock, std::chrono::milliseconds grace,
                             std::chrono::milliseconds kill_wait);

/// The polite ending for a group of ours as a POSIX shell fragment, for a watcher that carries it
/// out once the launcher is no longer there to (`$1` names the group): end_politely's sequence
/// and poll, each signal sent only while the group still has a member. Needs `sleep` on PATH.
std::string end_group_politely_in_shell(std::chrono::milliseconds grace,
                                        std::chrono::milliseconds kill_wait);

}  // namespace kova

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kova::testing {

/// An id no process has: a record the launcher can hold but neither signal nor wait for; polled,
/// it reads as gone (ECHILD).
inline constexpr pid_t kNoProcess = 999999;

/// Whether a process with this id exists, zombie or not (kill 0 succeeds).
bool process_exists(pid_t pid);
/// The process's state letter from /proc (R, S, T, Z…), or 0 when there is no such process.
char process_state(pid_t pid);
/// Whether the process is a zombie (ended, not yet reaped).
bool is_zombie(pid_t pid);
/// Waits up to 5 s for the process to reach the state ('Z', 'T'…); whether it did.
bool wait_for_state(pid_t pid, char state);
/// The processes of the group that have not ended (zombies do not count).
std::vector<pid_t> live_group_members(pid_t pgid);
/// "PID: command line" of each process still running whose command line names `text` (zombies
/// have none).
std::vector<std::string> running_with(const std::string& text);
/// Whether the process is `ancestor` or descends from it.
bool descends_from(pid_t pid, pid_t ancestor);
/// The processes whose parent is `parent`, zombies included.
std::vector<pid_t> children_of(pid_t parent);
/// The numbers of the process's open descriptors, sorted as text ("0", "1", "10", "2"…); for
/// this process, the listing's own is among them.
std::vector<std::string> open_descriptors(pid_t pid);
/// How many threads this process has.
int thread_count();
/// Waits up to 5 s for the process's name (its comm) to become `name`, as a script's does once it
/// has exec'd that program; whether it did.
bool wait_until_named(pid_t pid, const std::string& name);
/// Waits up to 5 s for the process to install a handler for the signal; whether it did.
bool wait_until_catching(pid_t pid, int signal_number);
/// Waits up to 5 s for a process that is not ours to end (gone, or a zombie its new parent has
/// not reaped yet); whether it did.
bool wait_until_gone(pid_t pid);

}  // namespace kova::testing

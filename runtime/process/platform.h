#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/result.h"
#include "runtime/process/process.h"

// What differs between macOS and Linux in the runtime, one definition per platform:
// platform_apple.cc, and platform_linux.cc with port_holder_linux.cc. Everything else in the
// runtime is plain POSIX.
namespace kova {

/// Arranges that a child started with these objects receives descriptors 0, 1 and 2 and no other
/// descriptor of the launcher. Call it after the attribute flags are set: it may add to them.
/// Returns 0 or an error number, as posix_spawn's helpers do.
int pass_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attr);

/// Makes a pipe both of whose ends are closed on exec, at once where the system can, so that no
/// child another thread starts meanwhile inherits them. Returns 0 or an error number.
int make_private_pipe(int ends[2]);

/// The command that hands a web address to the system's default handler.
Command handler_command(const std::string& url);

/// The system's English text for an error number, whatever the user's locale: GTK switches the
/// process to that locale at start-up, and the sentences around the text are English.
std::string error_description(int error_number);

/// Whether the process group `pgid` holds a process that has not ended; zombies do not count.
/// Fails when the system's process table cannot be read.
Result<bool> group_has_live_members(pid_t pgid);

/// The processes holding a TCP socket that listens on `port` where a bind to 127.0.0.1 meets it
/// (127.0.0.1 itself, or every address of IPv4 or IPv6), lowest id first. Only the processes whose
/// descriptors the user may read are seen: another user's are left out.
std::vector<pid_t> port_listener_pids(std::uint16_t port);

/// The process's short name as the system keeps it (what ps shows), empty when it cannot be read.
std::string process_name(pid_t pid);

/// The process's arguments, argv[0] first; empty when they cannot be read.
std::vector<std::string> process_arguments(pid_t pid);

}  // namespace kova

#pragma once

#include <spawn.h>

#include <string>

#include "runtime/process.h"

// What differs between macOS and Linux in the runtime, one definition per platform:
// platform_apple.cc and platform_linux.cc. Everything else in the runtime is plain POSIX.
namespace kova {

/// Arranges that a child started with these objects receives descriptors 0, 1 and 2 and no other
/// descriptor of the launcher. Call it after the attribute flags are set: it may add to them.
/// Returns 0 or an error number, as posix_spawn's helpers do.
int pass_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attr);

/// The command that hands a web address to the system's default handler.
Command handler_command(const std::string& url);

/// The system's English text for an error number, whatever the user's locale: GTK switches the
/// process to that locale at start-up, and the sentences around the text are English.
std::string error_description(int error_number);

}  // namespace kova

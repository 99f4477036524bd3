#include "runtime/platform.h"

#include <fcntl.h>

namespace kova {

int pass_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attr) {
  // Apple's posix_spawn has no closefrom action; instead every descriptor is closed on exec
  // unless a file action names it.
  for (int fd = 0; fd < 3; ++fd) {
    // Inheriting a descriptor that is not open fails the whole spawn with EBADF; a launcher
    // started with one of them closed passes it on closed, as on Linux.
    if (fcntl(fd, F_GETFD) == -1) continue;
    if (int rc = posix_spawn_file_actions_addinherit_np(&actions, fd)) return rc;
  }
  short flags = 0;
  if (int rc = posix_spawnattr_getflags(&attr, &flags)) return rc;
  return posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_CLOEXEC_DEFAULT));
}

// "--" ends open's options, so an address can never be read as one.
Command handler_command(const std::string& url) { return {"/usr/bin/open", {"--", url}}; }

}  // namespace kova

#include "runtime/platform.h"

#include <fcntl.h>
#include <xlocale.h>  // newlocale and uselocale, which POSIX places in <locale.h>

#include <cstring>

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

// strerror_r follows the locale where the system has translations: read it under the C locale,
// on this thread only.
std::string error_description(int error_number) {
  locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t previous = c_locale ? uselocale(c_locale) : static_cast<locale_t>(0);
  char buffer[256];
  bool found = strerror_r(error_number, buffer, sizeof buffer) == 0;
  if (c_locale) {
    uselocale(previous);
    freelocale(c_locale);
  }
  return found ? std::string(buffer) : "Unknown error " + std::to_string(error_number);
}

}  // namespace kova

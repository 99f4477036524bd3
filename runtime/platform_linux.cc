#include "runtime/platform.h"

#include <cstring>

namespace kova {

int pass_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t&) {
  // The window toolkit and its helpers open descriptors without close-on-exec; close them all.
  return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}

// xdg-open takes no "--": it accepts exactly one address.
Command handler_command(const std::string& url) { return {"xdg-open", {url}}; }

std::string error_description(int error_number) {
  // glibc's untranslated table; it knows nothing of numbers outside it.
  if (const char* text = strerrordesc_np(error_number)) return text;
  return "Unknown error " + std::to_string(error_number);
}

}  // namespace kova

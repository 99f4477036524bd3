#include "app/gtk/executable/start_environment.h"

#include <glib.h>

#include "app/gtk/executable/one_instance.h"
#include "app/gtk/executable/toolkit_options.h"
#include "runtime/base/environment.h"

namespace kova::gtk {
namespace {

std::string start_token() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* token = g_getenv(name);
    if (token && *token && g_utf8_validate(token, -1, nullptr)) return token;
  }
  return {};
}

}  // namespace

StartEnvironment settle_start_environment(const std::optional<std::string>& display) {
  // DESKTOP_STARTUP_ID stays for GTK, which takes it out when it opens the display.
  StartEnvironment settled{start_token()};
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  // Where the session has no bus the launcher runs alone, with none: otherwise GLib, GTK's
  // accessibility bridge and WebKit would each have dbus-launch start one through the X server,
  // and that bus, with the services it starts for them, would outlive the launcher.
  if (!session_bus_advertised()) g_setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, TRUE);
  // The web process and the programs the launcher starts find their display in the environment.
  // Decided here, before GTK opens it, since by then the bus may be connected.
  if (display && !display->empty()) {
    g_setenv(display_variable_for(*display), display->c_str(), TRUE);
  }
  return settled;
}

}  // namespace kova::gtk

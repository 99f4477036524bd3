#pragma once
// One launcher per session: the session bus, the registration on it, and a start handed over to
// the launcher that already runs. GIO only: the executable hands a later start over with this
// (later_start.h) before it loads anything of the window.
#include <gio/gio.h>

#include <chrono>
#include <string>

#include "app/command_line.h"

namespace kova::gtk {

/// How long a second start waits for the launcher already running in the session; past that it
/// opens a window of its own, as a start without a session bus does.
inline constexpr std::chrono::seconds kRunningLauncherWait{3};

/// Whether the session announces a bus in one of the two places the freedesktop standards name;
/// not where the start found none and set DBUS_SESSION_BUS_ADDRESS to kNoSessionBus.
bool session_bus_advertised();

/// How a registration on the session bus ended.
enum class Registration {
  kDone,
  /// The bus refused it, or (for a launcher's request) no launcher runs.
  kFailed,
  /// Given up: whoever holds the name did not answer in time.
  kGivenUp,
};

/// g_application_register on GLib's shared session connection (made and kept if need be), given
/// up after `limit`.
Registration register_within(GApplication* application, std::chrono::milliseconds limit);

/// Adds what a request from this start carries: the startup-notification id (DESKTOP_STARTUP_ID,
/// as valid UTF-8, while it is in the environment) and the token it was launched with.
void add_request_data(GVariantBuilder* platform_data, const std::string& token);

/// Hands this start to the launcher that runs already: the actions its command line asks for
/// (a desk, the update), or else an activation, which brings that launcher's window forward.
void hand_over(GApplication* application, const LaunchOptions& launch);

}  // namespace kova::gtk

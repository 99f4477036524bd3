#pragma once
// The launcher's only changes to its own environment, made first thing in main: before anything
// connects to the session bus, so before GLib's threads (gmain, gdbus) exist to read the
// environment meanwhile.
#include <optional>
#include <string>

namespace kova::gtk {

/// What a start takes out of the environment it was given.
struct StartEnvironment {
  /// The token this start was launched with: XDG_ACTIVATION_TOKEN or else DESKTOP_STARTUP_ID, as
  /// valid UTF-8; empty when neither is.
  std::string start_token;
};

/// Takes XDG_ACTIVATION_TOKEN out of the environment (the token is this start's own, not for
/// the programs it starts); sets DBUS_SESSION_BUS_ADDRESS to kNoSessionBus where the session
/// advertises no bus; and announces the display that GTK's --display names (`display`) in the
/// variable the children look in. Call once, while the process has one thread.
StartEnvironment settle_start_environment(const std::optional<std::string>& display);

}  // namespace kova::gtk

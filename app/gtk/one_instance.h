#pragma once
// One launcher per session: the session bus, the registration on it, and a start handed over to
// the launcher that already runs.
#include <gtk/gtk.h>

#include <chrono>

#include "app/shell.h"

namespace kova::gtk {

/// How long a second start waits for the launcher already running in the session; past that it
/// opens a window of its own, as a start without a session bus does.
inline constexpr std::chrono::seconds kRunningLauncherWait{3};

/// Whether the session announces a bus in one of the two places the freedesktop standards name.
bool session_bus_advertised();

/// g_application_register, given up after `limit`. False when it failed or was given up.
bool register_within(GApplication* application, std::chrono::milliseconds limit);

/// Hands this start to the launcher that runs already: its desk and its update, or else an
/// activation.
void hand_over(GApplication* application, const ShellOptions& options);

}  // namespace kova::gtk

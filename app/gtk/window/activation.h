#pragma once
// Coming forward on a desktop that prevents focus stealing: a window or a program may take the
// focus only with a token from the user's request (a startup-notification id on X11, an
// xdg-activation token on Wayland).
#include <string>

#include "app/gtk/window/shell_state.h"

namespace kova::gtk {

/// A token for a program started now from the window, on the user's last press in it; empty
/// without a window, or where the desktop gives none.
std::string launch_token(ShellState& shell);

/// The display takes the startup-notification id a request came with (none when it brought
/// none), so that the sequence it names ends when the request has been handled
/// (gdk_notify_startup_complete).
void take_request_startup_id(GVariant* platform_data);

/// Brings the window forward with `token`, the one that came with the request it answers;
/// without one, with the time of the user's last input. Nothing without a window.
void present_window(ShellState& shell, const std::string& token);

}  // namespace kova::gtk

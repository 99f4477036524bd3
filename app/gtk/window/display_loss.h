#pragma once

#include <gdk/gdk.h>

#include <functional>

namespace kova::gtk {

/// Calls `on_lost` when the connection to `display` breaks (the X server ended, the Wayland
/// compositor went away), in place of GDK's own end, which exits the process at once. Called on
/// the UI thread, from inside the toolkit: `on_lost` must end the process, never return, and
/// make no call to the toolkit. Call once, after the display is open.
void watch_display_loss(GdkDisplay* display, std::function<void()> on_lost);

}  // namespace kova::gtk

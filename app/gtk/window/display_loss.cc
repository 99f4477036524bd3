#include "app/gtk/window/display_loss.h"

#include <glib-unix.h>

#include <utility>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#include <wayland-client.h>
#endif

namespace kova::gtk {
namespace {

// Set once, before anything can call it, and kept for the life of the process.
std::function<void()> lost;

#ifdef GDK_WINDOWING_X11
// Xlib calls this wherever it finds the connection broken, in whichever call of ours or GDK's;
// GDK's own handler, which this replaces, exits on the spot.
int on_x_connection_broken(Display*) {
  lost();
  return 0;  // not reached: Xlib would exit if it were
}
#endif

#ifdef GDK_WINDOWING_WAYLAND
// GDK ends the process with _exit or a fatal error once it finds the compositor gone. The
// connection's hang-up is seen here first: this watch runs ahead of GDK's event source.
gboolean on_wayland_hang_up(gint, GIOCondition, gpointer) {
  lost();
  return G_SOURCE_REMOVE;
}

// Where GDK trips over the broken connection before the hang-up is seen (writing to it, say),
// it raises a fatal error in its own log domain.
void on_gdk_fatal(const gchar*, GLogLevelFlags, const gchar*, gpointer) { lost(); }
#endif

}  // namespace

void watch_display_loss(GdkDisplay* display, std::function<void()> on_lost) {
  lost = std::move(on_lost);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(on_x_connection_broken);
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    const int fd = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
    GSource* source = g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(source, G_SOURCE_FUNC(on_wayland_hang_up), nullptr, nullptr);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    g_log_set_handler("Gdk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                      on_gdk_fatal, nullptr);
  }
#endif
  (void)display;
}

}  // namespace kova::gtk

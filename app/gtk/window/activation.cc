#include "app/gtk/window/activation.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace kova::gtk {
namespace {

// The program xdg-open will start for the desks: on X11 the startup sequence is named after it,
// so that the desktop's feedback and the window that ends it match.
GAppInfo* browser_info() {
  if (GAppInfo* browser = g_app_info_get_default_for_uri_scheme("http")) return browser;
  return g_app_info_create_from_commandline("xdg-open", nullptr, G_APP_INFO_CREATE_NONE, nullptr);
}

}  // namespace

std::string launch_token(ShellState& shell) {
  if (!shell.window) return {};
  GdkAppLaunchContext* context =
      gdk_display_get_app_launch_context(gtk_widget_get_display(shell.window));
  GAppInfo* browser = browser_info();
  char* id = browser ? g_app_launch_context_get_startup_notify_id(G_APP_LAUNCH_CONTEXT(context),
                                                                 browser, nullptr)
                     : nullptr;
  std::string token = id ? id : "";
  g_free(id);
  if (browser) g_object_unref(browser);
  g_object_unref(context);
  return token;
}

void take_request_startup_id(GVariant* platform_data) {
  const char* id = nullptr;
  g_variant_lookup(platform_data, "desktop-startup-id", "&s", &id);
  GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_startup_notification_id(display, id);
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) gdk_wayland_display_set_startup_notification_id(display, id);
#endif
  (void)display;
  (void)id;
}

void present_window(ShellState& shell, const std::string& token) {
  if (!shell.window) return;
  GtkWindow* window = GTK_WINDOW(shell.window);
  GdkDisplay* display = gtk_widget_get_display(shell.window);
  if (!token.empty()) {
#ifdef GDK_WINDOWING_X11
    // The id carries the time of the request, which the window manager compares with the user's
    // last input elsewhere; presenting then uses that time.
    if (GDK_IS_X11_DISPLAY(display)) gtk_window_set_startup_id(window, token.c_str());
#endif
#ifdef GDK_WINDOWING_WAYLAND
    // Presenting hands the compositor the display's token through xdg-activation.
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
      gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    }
#endif
  }
  (void)display;
  gtk_window_present(window);
}

}  // namespace kova::gtk

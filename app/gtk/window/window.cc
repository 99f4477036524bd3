#include "app/gtk/window/window.h"

#include <string>

#include "app/gtk/window/css.h"
#include "app/gtk/window/page_loading.h"
#include "app/gtk/window/start_up_memory.h"
#include "app/gtk/window/web_view.h"
#include "build_config.h"

namespace kova::gtk {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 560;

// Control with +, - or 0 must not zoom the page: a zoomed page no longer fits the fixed window.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
      return TRUE;
    default:
      return FALSE;
  }
}

// The web view paints nothing until the page's first frame, which takes a moment while the web
// process starts; the window behind it shows the page colour meanwhile instead of the theme's
// grey.
void paint_page_background(GtkWidget* window) {
  add_css(window, "window { background-color: #04060a; }");
}

// The application ends with its only window.
void on_destroy(GtkWidget*, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  shell->window = nullptr;
  forget_view(*shell);
  g_application_release(shell->application);
}

}  // namespace

Result<GList*> load_icons(std::span<const std::span<const unsigned char>> pngs) {
  GList* icons = nullptr;
  for (auto png : pngs) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GError* error = nullptr;
    bool ok = loader && gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
              gdk_pixbuf_loader_close(loader, &error);
    GdkPixbuf* icon = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (icon) icons = g_list_append(icons, g_object_ref(icon));
    std::string reason = error ? error->message : "no image";
    if (error) g_error_free(error);
    if (loader) g_object_unref(loader);
    if (!icon) {
      g_list_free_full(icons, g_object_unref);
      return Error{"the window icon cannot be read: " + reason};
    }
  }
  if (!icons) return Error{"the window icon cannot be read: no image"};
  return icons;
}

void open_window(ShellState& shell) {
  shell.view = make_view(shell);
  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(shell.window);
  g_application_hold(shell.application);
  gtk_window_set_title(window, KOVA_PRODUCT_NAME);
  // Every size: a desktop that does not find our desktop entry scales the nearest one.
  gtk_window_set_icon_list(window, shell.icons);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_default_size(window, kWidth, kHeight);
  gtk_widget_set_size_request(GTK_WIDGET(shell.view), kWidth, kHeight);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  paint_page_background(shell.window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &shell);

  trim_heap_after_first_load(shell.view);
  load_page(shell.view);
  gtk_widget_show_all(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
}

}  // namespace kova::gtk

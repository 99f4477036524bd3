#include "app/gtk/window/main_loop.h"

#include <glib.h>

#include <utility>

namespace kova::gtk {

void post_to_main_loop(std::function<void()> task) {
  // Always through the loop: g_main_context_invoke would run the task at once, on the calling
  // thread, whenever that thread can take the context, as any can while the loop is not running.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace kova::gtk

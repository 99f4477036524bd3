#include "app/gtk/window/start_up_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kova::gtk {
namespace {

// Start-up frees a good deal (GTK's first theme before the dark one replaced it, WebKit's set-up)
// that glibc keeps in its arenas: about 2 MiB that the launcher, idle for hours, never reuses.
gboolean trim_heap(gpointer) {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  // Behind whatever the first status report and the first paint still have to do.
  g_idle_add_full(G_PRIORITY_LOW, trim_heap, nullptr, nullptr);
}

}  // namespace

void trim_heap_after_first_load(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace kova::gtk

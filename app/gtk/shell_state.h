#pragma once
// What the GTK shell holds for the one window of the process, and how long each part lives.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/gtk/webkit_gates.h"
#include "app/shell.h"

namespace kova::gtk {

/// One per process, touched on the UI thread only. It outlives everything it points at: the
/// process ends without tearing it down.
struct ShellState {
  /// The launcher's options, from the start of run() to the end of the process.
  const ShellOptions* options = nullptr;
  /// Made once in run(); stays registered until the process ends.
  GtkApplication* application = nullptr;
  /// The window icon, read once before the window opens.
  GdkPixbuf* icon = nullptr;
  /// Set when the window opens; cleared when it is destroyed. The window owns `view`.
  GtkWidget* window = nullptr;
  /// The page's web view, or null before the window opens and after the page is given up.
  WebKitWebView* view = nullptr;
  /// True from a finished load of the page until the next load starts.
  bool page_loaded = false;
  /// Notices that wait until the page has loaded and listens for them, oldest first.
  std::vector<std::string> pending_notices;
};

}  // namespace kova::gtk

#pragma once
// What the GTK shell holds for the one window of the process, and how long each part lives.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/gtk/window/webkit_gates.h"
#include "app/page_messages.h"
#include "app/shell.h"

namespace kova::gtk {

/// One per process, touched on the UI thread only. It outlives everything it points at: the
/// process ends without tearing it down.
///
/// Its lifetimes, which every callback relies on:
/// - `window` is set when the window opens and cleared when it is destroyed, in the same pass
///   as the close: a task posted earlier may still run after it, and finds no window.
/// - `view` belongs to the window: cleared with it, and when the page is given up.
/// - `page_messages` counts the page loaded from a finished load until the next load starts, its
///   web process ends, or the view goes; what it holds meanwhile is dropped when the view goes.
struct ShellState {
  /// The launcher's options, from the start of run() to the end of the process.
  const ShellOptions* options = nullptr;
  /// Made once in run(); stays registered until the process ends.
  GApplication* application = nullptr;
  /// The window icon's pictures, one per size, read once before the window opens.
  GList* icons = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  /// Notices and the launcher's own action, held while the page loads.
  PageMessages page_messages;
  /// The activation token that came with the latest request from another start (empty when
  /// it brought none), kept for the answer to that request.
  std::string request_token;
  /// The token this start was launched with (empty when none), which it hands to the launcher
  /// already running along with its request.
  std::string start_token;
};

/// The view is gone (the window closed, or the page was given up): nothing may reach it again.
inline void forget_view(ShellState& shell) {
  shell.view = nullptr;
  shell.page_messages.forget();
}

}  // namespace kova::gtk

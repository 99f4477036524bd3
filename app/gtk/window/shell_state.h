#pragma once
// What the GTK shell holds for the one window of the process, and how long each part lives.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/gtk/window/webkit_gates.h"
#include "app/shell.h"

namespace kova::gtk {

/// One per process, touched on the UI thread only. It outlives everything it points at: the
/// process ends without tearing it down.
///
/// Its lifetimes, which every callback relies on:
/// - `window` is set when the window opens and cleared when it is destroyed, in the same pass
///   as the close: a task posted earlier may still run after it, and finds no window.
/// - `view` belongs to the window: cleared with it, and when the page is given up.
/// - `page_loaded` holds from a finished load of the page until the next load starts, its web
///   process ends, or the view goes.
/// - A notice waits in `pending_notices` while the view exists but its page has not (re)loaded;
///   without a view there is nobody to tell, and it is dropped, as are those still waiting when
///   the view goes.
struct ShellState {
  /// The launcher's options, from the start of run() to the end of the process.
  const ShellOptions* options = nullptr;
  /// Made once in run(); stays registered until the process ends.
  GApplication* application = nullptr;
  /// The window icon's pictures, one per size, read once before the window opens.
  GList* icons = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool page_loaded = false;
  /// Oldest first.
  std::vector<std::string> pending_notices;
  /// The script showing the launcher's own action at its current step, from show_action until
  /// end_action: run again at every load of the page while the action runs.
  std::string running_action;
  /// The script ending that action, held like a notice while the page loads.
  std::string pending_action_end;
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
  shell.page_loaded = false;
  shell.pending_notices.clear();
  shell.pending_action_end.clear();
}

}  // namespace kova::gtk

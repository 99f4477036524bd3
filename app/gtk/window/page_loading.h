#pragma once
// The page's loads: the first, and those after its web process ended, until the launcher gives
// the page up and a plain message takes the view's place.
#include "app/gtk/window/shell_state.h"

namespace kova::gtk {

/// Loads the start page into `view`.
void load_page(WebKitWebView* view);

/// When `view`'s web process ends, asks the launcher (on_page_ended) whether to load the page
/// again, and does so, or replaces the view with page_lost_text for the rest of the run.
void recover_page_when_it_ends(ShellState& shell, WebKitWebView* view);

}  // namespace kova::gtk

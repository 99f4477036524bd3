#pragma once

#include "app/cocoa/shell_state.h"

namespace kova::cocoa {

/// Loads the start page of our own origin into `view`.
void load_page(WKWebView* view);

/// The page's web process ended: from the next turn of the main loop, loads the page again or,
/// when the launcher gives it up, puts page_lost_text in its place for the rest of the run.
void recover_page_later(ShellState& shell);

}  // namespace kova::cocoa

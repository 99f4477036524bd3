#pragma once

#include "app/gtk/window/shell_state.h"

namespace kova::gtk {

/// The page's web view in a web context of its own: ephemeral, sandboxed, serving kova://, open
/// to automation only when asked, and refusing whatever a browser would offer beyond our page
/// (navigation elsewhere, new windows, permissions, full screen, most of the context menu).
WebKitWebView* make_view(ShellState& shell);

}  // namespace kova::gtk

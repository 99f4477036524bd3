#pragma once

#include "app/gtk/window/shell_state.h"

namespace kova::gtk {

/// Serves the page's embedded files over kova:// in `context`, with the launcher's content
/// policy on every response; anything else is not found.
void register_page_scheme(WebKitWebContext* context, ShellState& shell);

}  // namespace kova::gtk

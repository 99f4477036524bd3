#pragma once

#include <span>

#include "app/gtk/shell_state.h"
#include "runtime/result.h"

namespace kova::gtk {

/// The window icon from its PNG bytes.
Result<GdkPixbuf*> load_icon(std::span<const unsigned char> png);

/// Opens the one window, 420x560, fixed, centred, dark, with the page's web view loading the
/// start page and holding the focus.
void open_window(ShellState& shell);

/// Brings the window forward; nothing when there is none.
void present_window(ShellState& shell);

/// Replaces the web view, for the rest of the run, with a plain message that the page is lost.
void show_page_lost(ShellState& shell);

}  // namespace kova::gtk

#pragma once

#include <span>

#include "app/gtk/window/shell_state.h"
#include "runtime/base/result.h"

namespace kova::gtk {

/// The window icon, one picture per size, from their PNG bytes.
Result<GList*> load_icons(std::span<const std::span<const unsigned char>> pngs);

/// Opens the one window, 420x560, fixed, centred, dark, with the page's web view loading the
/// start page and holding the focus.
void open_window(ShellState& shell);

}  // namespace kova::gtk

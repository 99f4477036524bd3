#pragma once

#include <optional>
#include <string>

#include "runtime/base/environment.h"

namespace kova::gtk {

/// Why GTK could not open a display, naming what it tried: GDK_BACKEND decides the backends
/// (all, by default), WAYLAND_DISPLAY and DISPLAY the displays, and a display named on the
/// command line (`display_option`) stands for both.
std::string display_failure(const Environment& env,
                            const std::optional<std::string>& display_option = {});

}  // namespace kova::gtk

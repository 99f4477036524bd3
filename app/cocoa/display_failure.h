#pragma once

#include <optional>
#include <string>

namespace kova::cocoa {

/// Why no window can be shown in this session, when none can: the process runs outside a
/// graphical login session (over SSH, say). Nothing while one is there.
std::optional<std::string> display_failure();

}  // namespace kova::cocoa

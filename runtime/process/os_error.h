#pragma once

#include <string>

namespace kova {

/// The system's text for an error number, in the one form every message uses:
/// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

}  // namespace kova

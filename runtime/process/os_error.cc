/*
 * Appends the number to error_description's text, so even unknown errors stay identifiable.
 */
#include "runtime/process/os_error.h"

#include "runtime/process/platform.h"

namespace kova {

std::string os_error_text(int error_number) {
  return error_description(error_number) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace kova

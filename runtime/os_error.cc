#include "runtime/os_error.h"

#include <cstring>

namespace kova {

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer; the XSI one fills it.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
#else
  const char* text = strerror_r(error_number, buffer, sizeof buffer) == 0 ? buffer : "Unknown error";
#endif
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace kova

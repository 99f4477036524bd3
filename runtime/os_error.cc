#include "runtime/os_error.h"

#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>  // newlocale and uselocale, which POSIX places in <locale.h>
#endif

#include <cstring>

namespace kova {
namespace {

// The text must not follow the user's locale: GTK switches the process to it at start-up, and
// the sentences around it are English.
#if defined(__GLIBC__)
std::string describe(int error_number) {
  // glibc's untranslated table; it knows nothing of numbers outside it.
  if (const char* text = strerrordesc_np(error_number)) return text;
  return "Unknown error " + std::to_string(error_number);
}
#else
// Elsewhere strerror_r may translate too: read it under the C locale, on this thread only.
std::string describe(int error_number) {
  locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t previous = c_locale ? uselocale(c_locale) : static_cast<locale_t>(0);
  char buffer[256];
  bool found = strerror_r(error_number, buffer, sizeof buffer) == 0;
  if (c_locale) {
    uselocale(previous);
    freelocale(c_locale);
  }
  return found ? std::string(buffer) : "Unknown error " + std::to_string(error_number);
}
#endif

}  // namespace

std::string os_error_text(int error_number) {
  return describe(error_number) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace kova

// The session GNUstep draws on: the X display in DISPLAY, when there is one.
#include <CoreGraphics/CoreGraphics.h>

#include <cstdlib>

namespace {
struct Session {};
Session the_session;
}  // namespace

extern "C" CFDictionaryRef CGSessionCopyCurrentDictionary(void) {
  const char* display = std::getenv("DISPLAY");
  return display && *display ? reinterpret_cast<CFDictionaryRef>(&the_session) : nullptr;
}

extern "C" void CFRelease(CFTypeRef) {}

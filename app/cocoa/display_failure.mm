#include "app/cocoa/display_failure.h"

#import <CoreGraphics/CoreGraphics.h>

namespace kova::cocoa {

// Asked before NSApplication is touched: without a window server AppKit aborts the process
// rather than answer.
std::optional<std::string> display_failure() {
  CFDictionaryRef session = CGSessionCopyCurrentDictionary();
  if (!session) return "no graphical login session to show the window in";
  CFRelease(session);
  return std::nullopt;
}

}  // namespace kova::cocoa

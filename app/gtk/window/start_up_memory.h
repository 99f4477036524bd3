#pragma once
#include <webkit2/webkit2.h>

namespace kova::gtk {

/// Once `view`'s first page has loaded, hands the heap that start-up freed back to the system.
void trim_heap_after_first_load(WebKitWebView* view);

}  // namespace kova::gtk

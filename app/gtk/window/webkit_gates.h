#pragma once
// Every WebKitGTK version the shell depends on, in one place: the oldest it builds with, and
// what it gains from newer ones.
#include <webkit2/webkit2.h>

// Script messages with a reply arrived in 2.40; nothing older can carry the bridge.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed"
#endif

// 2.42 lists WebKit's features by name, which lets the shell switch off single ones.
#define KOVA_WEBKIT_HAS_FEATURE_LIST WEBKIT_CHECK_VERSION(2, 42, 0)

#pragma once

#include <functional>

namespace kova::cocoa {

/// Queues `task` on the main thread's run loop, after those queued before it; callable from any
/// thread, and never runs it before returning, even on the main thread.
void post_to_main_loop(std::function<void()> task);

}  // namespace kova::cocoa

#pragma once

#include <functional>

namespace kova::gtk {

/// Queues `task` on the default main context, after everything posted before it; callable from
/// any thread. It never runs inside the call.
void post_to_main_loop(std::function<void()> task);

}  // namespace kova::gtk

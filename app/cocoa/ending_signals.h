#pragma once

#include <functional>

namespace kova::cocoa {

/// From now on, SIGTERM, SIGHUP, SIGINT and SIGQUIT call `on_signal` with their number on the
/// main thread, through its run loop; one that was ignored when the process started stays
/// ignored. Called once, on the main thread.
void watch_ending_signals(std::function<void(int)> on_signal);

}  // namespace kova::cocoa

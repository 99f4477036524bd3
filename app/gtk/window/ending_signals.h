#pragma once

#include <functional>

namespace kova::gtk {

/// Calls `on_signal` on the main loop for each SIGTERM, SIGHUP, SIGINT or SIGQUIT that reaches
/// the process, for those of them that were not ignored when the process started: a signal
/// ignored then (as nohup ignores SIGHUP) stays ignored. Call once, on the UI thread.
void watch_ending_signals(std::function<void(int signal_number)> on_signal);

}  // namespace kova::gtk

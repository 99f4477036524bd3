#pragma once

#include <chrono>
#include <optional>

namespace kova {

/// GET /health on the gateway within `limit`: the status code of any complete HTTP answer (a
/// status line and its headers), 2xx or not; nothing when no such answer came. Safe to call from
/// any thread.
std::optional<long> health_answer(std::chrono::milliseconds limit);

/// GET /health on the gateway with an 800 ms overall limit; true only for a 2xx status. Every
/// failure (refused, timed out, garbage) is false. Safe to call from any thread.
bool gateway_online();

}  // namespace kova

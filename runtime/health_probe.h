#pragma once

namespace kova {

/// GET /health on the gateway with an 800 ms overall limit; true only for a 2xx status. Every
/// failure (refused, timed out, garbage) is false. Safe to call from any thread.
bool gateway_online();

}  // namespace kova

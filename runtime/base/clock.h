#pragma once

#include <chrono>
#include <functional>

namespace kova {

/// Monotonic time and sleeping, behind a seam so that tests of 45 s deadlines run in milliseconds.
class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

/// The real monotonic clock.
Clock& system_clock();

/// Asks `condition` until it holds or `limit` has passed on `clock`, sleeping `interval` between
/// asks; it is asked once more at the limit, so a bound of zero still asks once. Returns whether
/// it held. Every bounded wait of the launcher goes through here, so that tests run it on a fake
/// clock.
bool poll_until(Clock& clock, std::chrono::milliseconds limit, std::chrono::milliseconds interval,
                const std::function<bool()>& condition);

}  // namespace kova

#pragma once

#include <chrono>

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

}  // namespace kova

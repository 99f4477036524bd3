/*
 * Supplies the process-wide steady clock and a polling loop that reads time and sleeps only
 * through the Clock it is given.
 */
#include "runtime/base/clock.h"

#include <thread>

namespace kova {
namespace {

class SteadyClock : public Clock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

Clock& system_clock() {
  static SteadyClock instance;
  return instance;
}

bool poll_until(Clock& clock, std::chrono::milliseconds limit, std::chrono::milliseconds interval,
                const std::function<bool()>& condition) {
  // With a limit of 10 ms and an interval of 4, the asks fall at about 0, 4, 8 and 12.
  const auto until = clock.now() + limit;
  for (;;) {
    if (condition()) return true;
    if (clock.now() >= until) return false;
    clock.sleep_for(interval);
  }
}

}  // namespace kova

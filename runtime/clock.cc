/*
 * Implements Clock over the standard steady clock and thread sleep, shared as one instance that is
 * built on first use.
 */
#include "runtime/clock.h"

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

}  // namespace kova

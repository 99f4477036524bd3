/*
 * Runs poll_until on a fake clock that moves only when slept on, so how often the condition is
 * asked and how long is slept can be checked exactly.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/base/clock.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using std::chrono::milliseconds;

TEST(PollUntil, AsksUntilTheConditionHoldsOrTheLimitPasses) {
  struct Case {
    const char* name;
    milliseconds limit;
    int holds_on_ask;  // 0: never
    bool held;
    int asks;
    milliseconds slept;
  };
  // With a 250 ms limit and 100 ms between asks, the condition is asked at 0, 100, 200 and 300 ms:
  // pauses are not shortened to fit the limit.
  const Case cases[] = {
      {"holds at once: no sleep", milliseconds(500), 1, true, 1, milliseconds(0)},
      {"holds on the third ask", milliseconds(500), 3, true, 3, milliseconds(200)},
      {"never holds: asked once more at the limit", milliseconds(250), 0, false, 4, milliseconds(300)},
      {"a zero limit still asks once", milliseconds(0), 0, false, 1, milliseconds(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeClock clock;
    const auto start = clock.now();
    int asks = 0;
    bool held = poll_until(clock, c.limit, milliseconds(100), [&] {
      ++asks;
      return asks == c.holds_on_ask;
    });
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(asks, c.asks);
    EXPECT_EQ(clock.now() - start, c.slept);
  }
}

}  // namespace
}  // namespace kova

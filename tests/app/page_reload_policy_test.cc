/*
 * Feeds lists of page-end times to a fresh PageReloadPolicy per case and compares its answers, one
 * per end and in order. The times are offsets from a fixed point, so nothing sleeps.
 */
#include "app/page_reload_policy.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

using std::chrono::seconds;

TEST(PageReloadPolicy, ReloadsUntilThePageEndsThreeTimesWithinThirtySeconds) {
  const PageReloadPolicy::TimePoint t0{};
  struct Case {
    const char* name;
    std::vector<int> ends_at;  // seconds from t0
    std::vector<bool> reloads;
  };
  // An end exactly 30 s old no longer counts: with 0, 5, 30, 31, the end at 30 finds only 5 before
  // it and reloads, while 31 is third after 5 and 30.
  const Case cases[] = {
      {"one end", {0}, {true}},
      {"three quick ends", {0, 1, 2}, {true, true, false}},
      {"third end just inside the window", {0, 10, 29}, {true, true, false}},
      {"ends spread out", {0, 20, 40, 60, 80}, {true, true, true, true, true}},
      {"the oldest end has aged out", {0, 5, 30, 31}, {true, true, true, false}},
      {"given up stays given up", {0, 1, 2, 100, 200}, {true, true, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageReloadPolicy recovery;
    std::vector<bool> reloads;
    for (int at : c.ends_at) reloads.push_back(recovery.reload_after_end(t0 + seconds(at)));
    EXPECT_EQ(reloads, c.reloads);
  }
}

}  // namespace
}  // namespace kova

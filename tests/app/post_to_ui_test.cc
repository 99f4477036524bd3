#include <glib.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/shell.h"

namespace kova {
namespace {

// The worker's replies must reach the page on the UI thread, whether or not the loop is running
// at the moment they are posted.
TEST(PostToUi, QueuesOnTheLoopEvenWhenNoLoopRuns) {
  Shell& shell = platform_shell();
  std::vector<int> ran;
  shell.post([&] { ran.push_back(1); });
  std::thread other([&] { shell.post([&] { ran.push_back(2); }); });
  other.join();
  EXPECT_TRUE(ran.empty()) << "a task ran on the thread that posted it";
  for (int i = 0; i < 100 && ran.size() < 2; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kova

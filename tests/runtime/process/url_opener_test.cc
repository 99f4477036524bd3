#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/process/url_opener.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

TEST(UrlOpener, HandsTheAddressToTheDefaultHandler) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  testing::write_file(dir / "home/.keep", "");
  testing::write_script(dir / "bin/xdg-open", "printf '%s\\n' \"$@\" >> \"$HOME/opened\"\n");
  ASSERT_TRUE(open_url("https://example.test/a b", env).ok());
  EXPECT_EQ(testing::read_file(dir / "home/opened"), "https://example.test/a b\n");
}

TEST(UrlOpener, FailuresDescribeTheHandler) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  // With PATH narrowed to the still empty bin directory, an xdg-open installed on the host cannot
  // be found, so the missing case has to run before the script is written.
  env.set("PATH", dir / "bin");
  auto missing = open_url("http://x/", env);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  testing::write_script(dir / "bin/xdg-open", "exit 4\n");
  auto failed = open_url("http://x/", env);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), R"(Launcher "xdg-open" "http://x/" failed with exit status: 4)");
}

// The handler's answer counts only while it comes quickly; after that the handler has opened the
// address, and is reaped whenever it ends.
TEST(UrlOpener, AHandlerStillRunningAfterTheGraceHasSucceeded) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  testing::write_file(dir / "home/.keep", "");
  // The loop ends by itself after 1000 rounds of 0.02 s, roughly 20 s, so an aborted test leaves
  // no handler behind for good. The closing exit 4 comes too late to turn the result into a
  // failure.
  testing::write_script(dir / "bin/xdg-open",
                        "echo $$ > \"$HOME/handler.pid\"\n"
                        "i=0; while [ ! -e \"$HOME/quit\" ] && [ $i -lt 1000 ]; do\n"
                        "  sleep 0.02; i=$((i + 1))\ndone\nexit 4\n");
  testing::FakeClock clock;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(open_url("http://x/", env, std::chrono::milliseconds(200), clock).ok());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(clock.now() - testing::FakeClock().now(), std::chrono::milliseconds(200))
      << "the grace is waited for on the clock it is given";
  // open_url may return before the script has written its id, and std::stoi throws on empty text,
  // hence the wait of up to about 5 s.
  for (int i = 0; i < 500 && testing::read_file(dir / "home/handler.pid").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_t handler = std::stoi(testing::read_file(dir / "home/handler.pid"));
  EXPECT_TRUE(testing::process_exists(handler));
  testing::write_file(dir / "home/quit", "");
  for (int i = 0; i < 500 && testing::process_exists(handler); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(testing::process_exists(handler)) << "reaped once it ended, no zombie left";
}

TEST(UrlOpener, AFailureWithinTheGraceIsReported) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  testing::write_script(dir / "bin/xdg-open", "sleep 0.2; exit 3\n");
  testing::PacedClock clock;
  auto failed = open_url("http://x/", env, std::chrono::milliseconds(5000), clock);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), R"(Launcher "xdg-open" "http://x/" failed with exit status: 3)");
}

}  // namespace
}  // namespace kova

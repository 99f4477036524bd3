/*
 * Checks open_url from runtime/url_opener.h with a scripted xdg-open, once for the address it
 * receives and once for the error texts when the handler is absent or exits nonzero.
 */
#include <gtest/gtest.h>

#include "runtime/url_opener.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

TEST(UrlOpener, HandsTheAddressToTheDefaultHandler) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  testing::write_file(dir / "home/.keep", "");
  // Quoting "$@" keeps the address with its space as one argument and so one line.
  testing::write_script(dir / "bin/xdg-open", "printf '%s\\n' \"$@\" >> \"$HOME/opened\"\n");
  ASSERT_TRUE(open_url("https://example.test/a b", env).ok());
  EXPECT_EQ(testing::read_file(dir / "home/opened"), "https://example.test/a b\n");
}

TEST(UrlOpener, FailuresDescribeTheHandler) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  // Hides any xdg-open of the host, so the first call finds none until the script below exists.
  env.set("PATH", dir / "bin");
  auto missing = open_url("http://x/", env);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  testing::write_script(dir / "bin/xdg-open", "exit 4\n");
  auto failed = open_url("http://x/", env);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), R"(Launcher "xdg-open" "http://x/" failed with exit status: 4)");
}

}  // namespace
}  // namespace kova

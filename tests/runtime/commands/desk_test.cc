#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/commands/desk.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::FakeGateway;
using testing::TempDir;
using testing::read_file;
using testing::write_script;

class Desks : public testing::PortFreeTest {
 protected:
  void SetUp() override {
    PortFreeTest::SetUp();
    // The home folder must exist before the script runs, as a shell redirect does not create
    // missing folders.
    std::filesystem::create_directories(dir / "home");
    write_script(dir / "bin/xdg-open", "printf '%s\\n' \"$@\" >> \"$HOME/opened\"\n");
  }
  std::string opened() const { return read_file(dir / "home/opened"); }
  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
};

TEST_F(Desks, NothingOpensWhileTheGatewayIsOffline) {
  // Wrong names get the offline message too: the gateway is checked before the name, so "Unknown
  // desk" appears only when online.
  for (const char* which : {"trade", "terminal", "control", "Trade", "", "nonsense"}) {
    auto result = open_desk(which, env);
    ASSERT_FALSE(result.ok()) << which;
    EXPECT_EQ(result.error(), "Start Kova first") << which;
  }
  EXPECT_EQ(opened(), "");
}

TEST_F(Desks, OnlyExactNamesOpenTheirAddress) {
  FakeGateway gateway;
  struct Case {
    const char* which;
    const char* address;  // nullptr: "Unknown desk"
  };
  const Case cases[] = {
      {"trade", "http://127.0.0.1:18792/trade/"},
      {"terminal", "http://127.0.0.1:18792/trade/"},
      {"control", "http://127.0.0.1:18792/control/"},
      {"Trade", nullptr},
      {"TERMINAL", nullptr},
      {" control", nullptr},
      {"control ", nullptr},
      {" ", nullptr},
      {"", nullptr},
      {"/control/", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    // The script appends, so an address left by the previous case would otherwise be read as this
    // one's.
    std::filesystem::remove(dir / "home/opened");
    auto result = open_desk(c.which, env);
    if (c.address) {
      EXPECT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(opened(), std::string(c.address) + "\n");
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), "Unknown desk");
      EXPECT_EQ(opened(), "");
    }
  }
}

TEST_F(Desks, HandlerFailuresAreReported) {
  FakeGateway gateway;
  write_script(dir / "bin/xdg-open", "exit 3\n");
  auto failed = open_desk("control", env);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(),
            R"(Could not open browser: Launcher "xdg-open" "http://127.0.0.1:18792/control/" failed with exit status: 3)");

  // This time the program cannot be started at all, where above it ran and failed. PATH is
  // narrowed to the folder it was removed from, so that an xdg-open installed on the machine is
  // not found and run instead.
  std::filesystem::remove(dir / "bin/xdg-open");
  env.set("PATH", dir / "bin");
  auto missing = open_desk("trade", env);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Could not open browser: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kova

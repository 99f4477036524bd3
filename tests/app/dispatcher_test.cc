#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

class Dispatch : public ::testing::Test {
 protected:
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  GatewayState state;
  Dispatcher dispatcher{state, env};
};

// Behind the bridge, which refuses deep messages unread, the dispatcher never sees one; on its
// own it must still answer. Its refusals are the table in tests/reliability/bad_input_test.cc.
TEST_F(Dispatch, DeepNestingIsRefusedNotCrashed) {
  std::string deep = R"({"command":"get_status","args":)" + std::string(100000, '[') + "}";
  Answer answer = dispatcher.handle(deep);
  EXPECT_FALSE(answer.ok);
}

}  // namespace
}  // namespace kova

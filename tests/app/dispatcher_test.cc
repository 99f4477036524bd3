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

TEST_F(Dispatch, NamesOutsideTheTableAreNotHandled) {
  for (const char* name : {"Get_Status", "GET_STATUS", "get_status ", "", "get_statu", "run"}) {
    EXPECT_FALSE(dispatcher.dispatch(name, nlohmann::json::object()).has_value()) << name;
  }
}

TEST_F(Dispatch, MalformedRequestsAreRefusedInOurWords) {
  struct Case {
    const char* request;
    const char* answer;
  };
  const Case cases[] = {
      {"", R"("malformed command request")"},
      {"{", R"("malformed command request")"},
      {"[]", R"("malformed command request")"},
      {R"({"args":{}})", R"("malformed command request")"},
      {R"({"command":7})", R"("malformed command request")"},
      {R"({"command":"Get_Status"})", R"("command Get_Status not found")"},
      {R"({"command":"a\"b"})", R"("command a\"b not found")"},
  };
  for (const auto& c : cases) {
    Answer answer = dispatcher.handle(c.request);
    EXPECT_FALSE(answer.ok) << c.request;
    EXPECT_EQ(answer.json, c.answer) << c.request;
  }
}

TEST_F(Dispatch, DeepNestingIsRefusedNotCrashed) {
  std::string deep = R"({"command":"get_status","args":)" + std::string(100000, '[') + "}";
  Answer answer = dispatcher.handle(deep);
  EXPECT_FALSE(answer.ok);
}

}  // namespace
}  // namespace kova

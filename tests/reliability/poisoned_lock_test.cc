// After a holder of the gateway lock left by an exception, each command reacts in its own way:
// the reads carry on as if nothing were held, the commands that would change the record refuse,
// and the commands that never touch the record are not affected. (How the mark is set and kept is
// gateway_state_test.cc's; a poison that comes in the middle of a start, gateway_control_test.cc's.)
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/dispatcher.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::kNoProcess;
using PoisonedLock = testing::PortFreeTest;

TEST_F(PoisonedLock, EveryCommandsReaction) {
  const std::string lock_error = R"("Internal lock error")";
  struct Case {
    const char* name;
    const char* request;
    bool gateway;  // something answers on the gateway's port
    std::string answer;
    const char* ran;
  };
  const Case cases[] = {
      {"get_status reads no child", R"({"command":"get_status"})", false,
       R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Offline"})",
       ""},
      {"get_status, gateway online", R"({"command":"get_status"})", true,
       R"({"online":true,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Online — desk is ready"})",
       ""},
      {"ensure_runtime takes no lock", R"({"command":"ensure_runtime"})", false,
       R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Kova is installed"})",
       ""},
      {"start_gateway refuses before starting", R"({"command":"start_gateway"})", false,
       lock_error, ""},
      {"start_gateway, gateway online", R"({"command":"start_gateway"})", true,
       R"({"online":true,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Already online"})",
       ""},
      {"stop_gateway refuses", R"({"command":"stop_gateway"})", false, lock_error, ""},
      {"stop_gateway refuses, gateway online", R"({"command":"stop_gateway"})", true, lock_error,
       ""},
      {"open_desk takes no lock", R"({"command":"open_desk","args":{"which":"control"}})", true,
       "null", "xdg-open http://127.0.0.1:18792/control/\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
    std::filesystem::create_directories(dir / "home");
    testing::write_script(dir / "bin/uv", "echo uv >> \"$HOME/ran\"\n");
    testing::write_script(dir / "bin/kova", "echo kova >> \"$HOME/ran\"\n");
    testing::write_script(dir / "bin/pkill", "echo pkill >> \"$HOME/ran\"\n");
    testing::write_script(dir / "bin/xdg-open", "echo xdg-open \"$@\" >> \"$HOME/ran\"\n");
    std::optional<testing::FakeGateway> gateway;
    if (c.gateway) gateway.emplace();

    GatewayState state;
    state.lock().slot().emplace(Child(kNoProcess));
    testing::poison(state);
    testing::FakeClock clock;
    Dispatcher dispatcher(state, env, clock);
    Answer answer = dispatcher.handle(c.request);
    EXPECT_EQ(answer.json, c.answer);
    EXPECT_EQ(answer.ok, c.answer != lock_error);
    EXPECT_EQ(testing::read_file(dir / "home/ran"), c.ran);
    EXPECT_TRUE(clock.sleeps.empty()) << "no command waits on a poisoned record";

    auto lock = state.lock();
    EXPECT_TRUE(lock.poisoned()) << "the mark is never cleared";
    ASSERT_TRUE(lock.slot()) << "the record is left as it was";
    EXPECT_EQ(lock.slot()->pid(), kNoProcess);
  }
}

}  // namespace
}  // namespace kova

#include <gtest/gtest.h>

#include <thread>

#include "runtime/commands/gateway_control.h"
#include "runtime/gateway/status.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::FakeGateway;
using testing::TempDir;

class GetStatus : public testing::PortFreeTest {
 protected:
  void install(const char* relative, unsigned mode = 0755) {
    testing::write_file(dir / relative, "#!/bin/sh\n", mode);
  }
  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  GatewayState state;
};

TEST_F(GetStatus, MessageTable) {
  struct Case {
    const char* name;
    bool gateway;
    bool child;
    bool kova;
    bool uv;
    LauncherStatus expect;
  };
  const Case cases[] = {
      {"nothing", false, false, false, false, {false, false, false, false, "Ready to install Kova"}},
      {"uv only", false, false, false, true, {false, false, false, true, "Ready to install Kova"}},
      {"kova without uv", false, false, true, false, {false, false, true, false, "Offline"}},
      {"held child not answering", false, true, true, true, {false, true, true, true, "Starting…"}},
      {"held child, kova gone", false, true, false, false, {false, true, false, false, "Starting…"}},
      {"outside gateway", true, false, false, false, {true, false, false, false, "Online — desk is ready"}},
      {"own gateway", true, true, true, true, {true, true, true, true, "Online — desk is ready"}},
  };
  for (const auto& c : cases) {
    TempDir case_dir;
    FixedEnvironment case_env = testing::test_environment(case_dir / "bin", case_dir / "home");
    if (c.kova) testing::write_file(case_dir / "bin/kova", "", 0755);
    if (c.uv) testing::write_file(case_dir / "home/.local/bin/uv", "", 0644);
    GatewayState case_state;
    // A gateway still running that never answers: only the probe tells online.
    if (c.child) {
      auto child = spawn({"sleep", {"600"}}, case_env);
      ASSERT_TRUE(child.ok()) << child.error();
      case_state.lock().slot().emplace(std::move(child.value()));
    }
    std::optional<FakeGateway> gateway;
    if (c.gateway) gateway.emplace();
    EXPECT_EQ(to_json(get_status(case_state, case_env)), to_json(c.expect)) << c.name;
    if (auto lock = case_state.lock(); lock.slot()) {
      (void)lock.slot()->kill();
      (void)lock.slot()->wait();
    }
  }
}

// A recorded gateway that ends by itself after it came up: once gateway control has let go of it
// (as every status poll of the page asks it to) it is reported as what it is (Offline), not as
// starting, and collected in the background so no zombie stays behind. Start and Stop then find
// the slot empty.
TEST_F(GetStatus, RecordedChildThatEndedIsCollected) {
  testing::write_file(dir / "bin/uv", "", 0755);
  testing::write_fake_kova(dir / "bin/kova", {"--exit-after-ms", "300"});
  testing::PacedClock clock;
  auto started = start_gateway(state, env, clock);
  ASSERT_TRUE(started.ok()) << started.error();
  ASSERT_EQ(started->message, "Online — desk is ready");
  pid_t pid = state.lock().slot()->pid();
  for (int i = 0; i < 1000 && !testing::is_zombie(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(testing::is_zombie(pid));

  // The report only reads: the ended gateway stays recorded, and stays a zombie, until gateway
  // control lets go of it.
  EXPECT_EQ(to_json(get_status(state, env)), to_json({false, true, true, true, "Starting…"}));
  EXPECT_TRUE(testing::is_zombie(pid));
  EXPECT_TRUE(collect_ended_gateway(state, clock));
  EXPECT_EQ(to_json(get_status(state, env)), to_json({false, false, true, true, "Offline"}));
  state.endings().wait();
  EXPECT_FALSE(testing::process_exists(pid)) << "collected, no zombie left";
  EXPECT_FALSE(state.lock().slot());
  auto stopped = stop_gateway(state, env, clock);
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  EXPECT_EQ(stopped->message, "Offline");
}

TEST_F(GetStatus, RecordedChildStillRunningStaysManaged) {
  auto child = spawn({testing::fake_gateway_path(), {"--start-delay-ms", "600000"}}, env);
  ASSERT_TRUE(child.ok()) << child.error();
  state.lock().slot().emplace(std::move(child.value()));
  EXPECT_EQ(get_status(state, env).message, "Starting…");
  EXPECT_TRUE(state.managed());
  auto lock = state.lock();
  (void)lock.slot()->kill();
  (void)lock.slot()->wait();
}

}  // namespace
}  // namespace kova

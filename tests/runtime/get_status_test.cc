/*
 * Checks that get_status combines four facts, a gateway answering, a child held, kova found and uv
 * found, into one status and one message. Each case arranges them with files in a temporary
 * folder, a record in the slot and a fake gateway on the fixed port.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/status.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::FakeGateway;
using testing::TempDir;

class GetStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_FALSE(testing::gateway_port_in_use()) << "127.0.0.1:18792 is held by another program";
  }
  void install(const char* relative, unsigned mode = 0755) {
    testing::write_file(dir / relative, "#!/bin/sh\n", mode);
  }
  TempDir dir;
  // Members are initialised in the order they are declared, so dir has to come before env.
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
  // The rows fix which message wins: an answering gateway before a held child, a held child before
  // an installed kova, and "Ready to install Kova" only when none of these is there.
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
    // Mode 0644 is deliberate: uv counts as installed here without being executable.
    if (c.uv) testing::write_file(case_dir / "home/.local/bin/uv", "", 0644);
    GatewayState case_state;
    // An id no process has: the slot is only a record, get_status never asks the process.
    if (c.child) case_state.lock().slot().emplace(Child(999999));
    std::optional<FakeGateway> gateway;
    if (c.gateway) gateway.emplace();
    EXPECT_EQ(to_json(get_status(case_state, case_env)), to_json(c.expect)) << c.name;
  }
}

TEST_F(GetStatus, PoisonedLockReadsAsNotManaged) {
  state.lock().slot().emplace(Child(999999));
  try {
    auto lock = state.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  install("bin/kova");
  // The child is still in the slot, but the poisoned lock hides it, so the message falls through
  // to "Offline" instead of "Starting…".
  auto status = get_status(state, env);
  EXPECT_FALSE(status.managed);
  EXPECT_TRUE(status.kova_installed);
  EXPECT_EQ(status.message, "Offline");
}

}  // namespace
}  // namespace kova

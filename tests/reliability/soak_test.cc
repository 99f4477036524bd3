// Many start/stop rounds against the fake gateway leave the launcher's process exactly as they
// found it: no descriptor, thread or child (running or zombie) accumulates.
//
// KOVA_SOAK_CYCLES sets the number of rounds (CI runs the default; a release check runs 500).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/commands/gateway_control.h"
#include "runtime/gateway/status.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using std::chrono::milliseconds;
using Soak = testing::PortFreeTest;

int children() { return static_cast<int>(testing::children_of(getpid()).size()); }
int open_descriptors() { return static_cast<int>(testing::open_descriptors(getpid()).size()); }

TEST_F(Soak, StartStopRoundsLeaveNothingBehind) {
  const char* configured = std::getenv("KOVA_SOAK_CYCLES");
  const int cycles = configured ? std::atoi(configured) : 50;
  ASSERT_GE(cycles, 2);

  testing::TempDir dir;
  std::filesystem::create_directories(dir / "home");
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  testing::write_file(dir / "bin/uv", "", 0755);
  testing::write_fake_kova(dir / "bin/kova");
  GatewayState state;
  // Real time passes at each pause, so a signalled gateway ends within Stop's first polls.
  testing::PacedClock clock;

  int descriptors_after_first = -1;
  int threads_after_first = -1;
  pid_t previous = 0;
  auto began = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    auto started = start_gateway(state, env, clock, testing::spawn_until_listening);
    ASSERT_TRUE(started.ok()) << started.error();
    ASSERT_EQ(started->message, kMessageOnline);
    pid_t pid;
    {
      auto lock = state.lock();
      ASSERT_TRUE(lock.slot());
      pid = lock.slot()->pid();
    }
    ASSERT_NE(pid, previous);
    previous = pid;
    ASSERT_EQ(children(), 1);

    auto stopped = stop_gateway(state, env, clock);
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    ASSERT_EQ(stopped->message, kMessageOffline);
    ASSERT_EQ(children(), 0) << "the stopped gateway is reaped";
    ASSERT_FALSE(testing::process_exists(pid));

    // The first round sets up what lives for the whole run (the HTTP client's global state).
    if (cycle == 0) {
      descriptors_after_first = open_descriptors();
      threads_after_first = testing::thread_count();
    } else {
      ASSERT_EQ(open_descriptors(), descriptors_after_first);
      ASSERT_EQ(testing::thread_count(), threads_after_first);
    }
  }
  auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began);
  std::printf("%d start/stop rounds in %lld ms; %d descriptors, %d threads throughout\n", cycles,
              static_cast<long long>(took.count()), descriptors_after_first, threads_after_first);
}

}  // namespace
}  // namespace kova

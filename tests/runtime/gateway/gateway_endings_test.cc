#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "runtime/gateway/gateway_endings.h"
#include "tests/support/test_support.h"

// This program's allocations can be made to fail, one at a time, on the thread that asks.
namespace {
thread_local int allocations_until_failure = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (allocations_until_failure > 0 && --allocations_until_failure == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace kova {
namespace {

// An ending that cannot have its memory or its thread runs where it was asked for, counted all the
// same: the count never stays raised (every later Start and Stop would wait for it for good), and
// the gateway is ended and collected.
TEST(GatewayEndings, AFailedAllocationNeitherLeavesTheCountRaisedNorTheGatewayRunning) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing == 1 ? "no memory for the ending" : "no memory for its thread");
    Command command{"sleep", {"30"}};
    command.own_process_group = true;
    auto child = spawn(command, env);
    ASSERT_TRUE(child.ok()) << child.error();
    const pid_t pid = child->pid();
    GatewayEndings endings;
    testing::PacedClock clock;
    allocations_until_failure = failing;
    endings.end_in_background(std::move(child.value()), clock);
    allocations_until_failure = 0;
    testing::FakeClock no_time;
    EXPECT_TRUE(endings.wait_within(no_time, std::chrono::milliseconds(0)));
    EXPECT_FALSE(testing::process_exists(pid)) << "ended and collected";
  }
}

}  // namespace
}  // namespace kova

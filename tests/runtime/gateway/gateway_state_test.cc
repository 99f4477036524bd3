/*
 * Pins down how the record of our gateway's child behaves: managed() follows the slot reached
 * through the guard from lock(), until an exception thrown while that guard is held poisons the
 * lock for good.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/gateway/gateway_state.h"
#include "tests/support/processes.h"

namespace kova {
namespace {

void fail_while_holding(GatewayState& state) {
  try {
    // Taken inside the try block, so the guard is destroyed while the exception unwinds; that is
    // what poisons the lock.
    auto lock = state.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

TEST(GatewayState, FreshStateHoldsNothing) {
  GatewayState state;
  EXPECT_FALSE(state.managed());
  auto lock = state.lock();
  EXPECT_FALSE(lock.poisoned());
  EXPECT_FALSE(lock.slot().has_value());
}

TEST(GatewayState, ManagedFollowsTheSlot) {
  GatewayState state;
  state.lock().slot().emplace(Child(testing::kNoProcess));
  EXPECT_TRUE(state.managed());
  state.lock().slot().reset();
  EXPECT_FALSE(state.managed());
}

TEST(GatewayState, ExceptionWhileHoldingPoisonsForGood) {
  GatewayState state;
  state.lock().slot().emplace(Child(testing::kNoProcess));
  fail_while_holding(state);
  EXPECT_FALSE(state.managed()) << "a poisoned lock counts as no child held";
  {
    // This guard has to go out of scope before the lock is taken again below.
    auto lock = state.lock();
    EXPECT_TRUE(lock.poisoned());
    EXPECT_TRUE(lock.slot().has_value()) << "poisoning leaves the slot as it was";
  }
  EXPECT_TRUE(state.lock().poisoned()) << "the mark is never cleared";
}

TEST(GatewayState, LockTakenDuringUnwindingIsNotPoisonedByOlderException) {
  GatewayState state;
  struct TakesLockInDestructor {
    GatewayState& state;
    // Taken and released while the older exception is already unwinding; only one thrown after the
    // lock was taken may poison it.
    ~TakesLockInDestructor() { auto lock = state.lock(); }
  };
  try {
    TakesLockInDestructor guard{state};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(state.lock().poisoned());
}

}  // namespace
}  // namespace kova

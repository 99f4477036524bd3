#include "runtime/gateway/gateway_state.h"

namespace kova {

GatewayState::Lock::Lock(GatewayState& state)
    : state_(&state),
      lock_(state.mutex_),
      poisoned_at_entry_(state.poisoned_),
      exceptions_at_entry_(std::uncaught_exceptions()) {}

GatewayState::Lock::~Lock() {
  // More exceptions in flight than when the lock was taken: the holder is being unwound.
  if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) state_->poisoned_ = true;
}

bool GatewayState::managed() {
  Lock guard = lock();
  return !guard.poisoned() && guard.slot().has_value();
}

}  // namespace kova

#include "runtime/gateway_state.h"

#include <system_error>
#include <thread>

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

void GatewayState::end_in_background(Child child, Clock& clock) {
  {
    std::lock_guard<std::mutex> guard(endings_->mutex);
    ++endings_->running;
  }
  // Held apart from the thread's function, so that it is still ours when no thread can be had.
  auto held = std::make_shared<Child>(std::move(child));
  auto finish = [endings = endings_, held, &clock] {
    (void)end_child(*held, clock);
    std::lock_guard<std::mutex> guard(endings->mutex);
    --endings->running;
    endings->done.notify_all();
  };
  try {
    std::thread(finish).detach();
  } catch (const std::system_error&) {
    finish();
  }
}

void GatewayState::wait_for_endings() {
  std::unique_lock<std::mutex> guard(endings_->mutex);
  endings_->done.wait(guard, [&] { return endings_->running == 0; });
}

}  // namespace kova

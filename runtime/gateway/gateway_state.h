#pragma once

#include <exception>
#include <mutex>
#include <optional>

#include "runtime/gateway/gateway_endings.h"
#include "runtime/process/process.h"

namespace kova {

/// The record of the one gateway process the launcher started, under one lock. The lock carries a
/// poisoned mark, set for good when a holder leaves by an exception. Dropping the state releases the
/// child's handle only: the process keeps running. Besides the record, it keeps count of the
/// endings of our gateways under way.
class GatewayState {
 public:
  /// Holds the lock for its lifetime and gives access to the child slot.
  class Lock {
   public:
    Lock(Lock&&) = default;
    ~Lock();
    /// An earlier holder left by an exception; the slot may be inconsistent.
    bool poisoned() const { return poisoned_at_entry_; }
    std::optional<Child>& slot() { return state_->slot_; }

   private:
    friend class GatewayState;
    explicit Lock(GatewayState& state);
    GatewayState* state_;
    std::unique_lock<std::mutex> lock_;
    bool poisoned_at_entry_;
    int exceptions_at_entry_;
  };

  GatewayState() = default;
  GatewayState(const GatewayState&) = delete;
  GatewayState& operator=(const GatewayState&) = delete;

  /// Takes the lock for a change; always succeeds, reporting the poisoned mark.
  Lock lock() { return Lock(*this); }
  /// Whether a child is held; a poisoned lock counts as none. Never fails.
  bool managed();

  /// The endings of our gateways under way; its own lock, never the slot's.
  GatewayEndings& endings() { return endings_; }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::optional<Child> slot_;
  GatewayEndings endings_;
};

}  // namespace kova

#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "runtime/clock.h"
#include "runtime/process.h"

namespace kova {

/// The record of the one gateway process the launcher started, under one lock. The lock carries a
/// poisoned mark, set for good when a holder leaves by an exception. Dropping the state releases the
/// child's handle only: the process keeps running. Besides the record, it keeps count of the
/// gateways whose groups are being ended in the background.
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

  /// Ends what is left of a gateway taken out of the slot (end_child on `clock`) on a thread of its
  /// own, so that a status poll never waits for the grace; ends it here should no thread be had.
  /// `clock` must outlive the ending.
  void end_in_background(Child child, Clock& clock = system_clock());
  /// Blocks until every ending handed to end_in_background has finished. Each is bounded by the
  /// grace and the kill wait.
  void wait_for_endings();

 private:
  struct Endings {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
  };

  std::mutex mutex_;
  bool poisoned_ = false;
  std::optional<Child> slot_;
  // Shared with the ending threads, which may outlive the state.
  std::shared_ptr<Endings> endings_ = std::make_shared<Endings>();
};

}  // namespace kova

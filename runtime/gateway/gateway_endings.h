#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "runtime/base/clock.h"
#include "runtime/process/process.h"

namespace kova {

/// The endings of our gateway under way (a Stop's, a Start's, one left to the background), counted
/// so that the next Start or Stop, and the launcher's way out, can wait for them. Thread-safe.
class GatewayEndings {
  struct Shared;

 public:
  /// One ending, counted for as long as it lives. Move-only.
  class Counted {
   public:
    explicit Counted(std::shared_ptr<Shared> shared);
    Counted(Counted&& other) noexcept = default;
    Counted& operator=(Counted&&) = delete;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted();

   private:
    std::shared_ptr<Shared> shared_;
  };

  /// Counts an ending that runs on the caller's thread, until the value is dropped.
  Counted count() { return Counted(shared_); }
  /// Ends a gateway taken out of the slot (end_child_group_and_collect on `clock`) on a thread of its
  /// own, counted until it has finished, so that a status poll never waits for the grace. Should no
  /// thread or no memory be had, it ends here, counted all the same. `clock` must outlive it.
  void end_in_background(Child child, Clock& clock);
  /// Blocks until no ending is under way; each is bounded by the grace and the kill wait.
  void wait();
  /// Waits at most `limit` on `clock` for no ending to be under way; whether none is.
  bool wait_within(Clock& clock, std::chrono::milliseconds limit);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
  };
  // Shared with the ending threads, which may outlive the owner.
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace kova

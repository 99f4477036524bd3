#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "app/answer.h"

namespace kova {

/// Runs commands off the window's thread: one at a time, in the order they were submitted, on a
/// single thread of its own, and hands each answer back to the thread that owns the replies.
/// Free of any GUI toolkit: the owner's scheduling is passed in.
class SerialWorker {
 public:
  using Task = std::function<void()>;
  /// Schedules a task on the owning thread (for the window, its event loop); callable from any
  /// thread.
  using PostToOwner = std::function<void(Task)>;

  explicit SerialWorker(PostToOwner post_to_owner);
  /// Lets the running command finish, drops those still waiting, and joins the thread. The
  /// launcher never gets here: it leaves the process with a command still running.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  /// The answer of a command that ended by an exception.
  static constexpr std::string_view kInternalError =
      "Internal error: the command could not finish. Try again.";

  /// Queues `work` behind everything submitted before; once it has run on the worker, its answer
  /// (kInternalError if `work` throws) goes to `reply` on the owning thread. Replies reach the
  /// owner in submission order. Creating the worker throws std::system_error when no thread can
  /// be had.
  void submit(std::function<Answer()> work, std::function<void(Answer)> reply);

 private:
  struct Job {
    std::function<Answer()> work;
    std::function<void(Answer)> reply;
  };
  void loop();

  PostToOwner post_to_owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kova

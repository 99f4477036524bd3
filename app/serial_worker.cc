#include "app/serial_worker.h"

namespace kova {

SerialWorker::SerialWorker(PostToOwner post_to_owner)
    : post_to_owner_(std::move(post_to_owner)), thread_([this] { loop(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::submit(std::function<Answer()> work, std::function<void(Answer)> reply) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(work), std::move(reply)});
  }
  wake_.notify_one();
}

void SerialWorker::loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A command that throws (out of memory, a bug) costs its own answer, never the launcher; a
    // lock it held is marked poisoned on the way out, and the commands after it say so.
    Answer answer;
    try {
      answer = job.work();
    } catch (...) {
      answer = Answer::failure(kInternalError);
    }
    post_to_owner_([reply = std::move(job.reply), answer = std::move(answer)]() mutable {
      reply(std::move(answer));
    });
  }
}

}  // namespace kova

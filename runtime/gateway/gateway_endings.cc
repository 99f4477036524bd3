#include "runtime/gateway/gateway_endings.h"

#include <exception>
#include <thread>
#include <utility>

#include "runtime/process/process_ending.h"

namespace kova {
namespace {

constexpr std::chrono::milliseconds kEndingsPollInterval{20};

}  // namespace

GatewayEndings::Counted::Counted(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {
  std::lock_guard<std::mutex> guard(shared_->mutex);
  ++shared_->running;
}

GatewayEndings::Counted::~Counted() {
  if (!shared_) return;
  std::lock_guard<std::mutex> guard(shared_->mutex);
  --shared_->running;
  shared_->done.notify_all();
}

void GatewayEndings::end_in_background(Child child, Clock& clock) {
  struct Job {
    Job(Counted&& counted_job, Child&& gateway)
        : counted(std::move(counted_job)), child(std::move(gateway)) {}
    Counted counted;
    Child child;
  };
  // Counted before anything is allocated, and dropped only once the ending has run, wherever it
  // runs: a failed allocation can neither leave the count raised nor let the wait miss it.
  Counted counted = count();
  std::shared_ptr<Job> job;
  try {
    // Nothing is moved into the job unless its memory was had.
    job = std::make_shared<Job>(std::move(counted), std::move(child));
    std::thread([job, &clock] { (void)end_child_group_and_collect(job->child, clock); }).detach();
    return;
  } catch (const std::exception&) {
  }
  (void)end_child_group_and_collect(job ? job->child : child, clock);
}

void GatewayEndings::wait() {
  std::unique_lock<std::mutex> guard(shared_->mutex);
  shared_->done.wait(guard, [this] { return shared_->running == 0; });
}

bool GatewayEndings::wait_within(Clock& clock, std::chrono::milliseconds limit) {
  return poll_until(clock, limit, kEndingsPollInterval, [this] {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    return shared_->running == 0;
  });
}

}  // namespace kova

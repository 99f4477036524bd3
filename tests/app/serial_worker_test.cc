#include "app/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatcher.h"
#include "runtime/status.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

// Stands in for the window's event loop: tasks posted from the worker run when the test drains
// them, on the test's own thread.
class OwnerLoop {
 public:
  void post(SerialWorker::Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  // Runs posted tasks until `count` have run in total, or fails after a generous limit.
  bool run_until(std::size_t count) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ran_ < count) {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      ++ran_;
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<SerialWorker::Task> tasks_;
  std::size_t ran_ = 0;
};

TEST(SerialWorker, RunsOneAtATimeInOrderAndRepliesOnTheOwner) {
  OwnerLoop owner;
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};
  std::vector<std::string> replies;
  std::vector<std::thread::id> reply_threads;
  std::thread::id worker_thread;
  {
    SerialWorker worker([&](SerialWorker::Task task) { owner.post(std::move(task)); });
    for (int i = 0; i < 6; ++i) {
      worker.submit(
          [&, i] {
            int now = ++running;
            most_at_once = std::max(most_at_once.load(), now);
            worker_thread = std::this_thread::get_id();
            // The first is slow, like a start that waits for the gateway; the rest must wait.
            std::this_thread::sleep_for(i == 0 ? 100ms : 1ms);
            --running;
            return Answer::success(std::to_string(i));
          },
          [&](Answer answer) {
            replies.push_back(answer.json);
            reply_threads.push_back(std::this_thread::get_id());
          });
    }
    ASSERT_TRUE(owner.run_until(6));
  }
  EXPECT_EQ(replies, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(most_at_once, 1);
  EXPECT_NE(worker_thread, std::this_thread::get_id());
  for (auto id : reply_threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(SerialWorker, SubmittingNeverWaitsForARunningCommand) {
  OwnerLoop owner;
  std::promise<void> gate;
  auto opened = gate.get_future();
  std::promise<void> running;
  std::vector<std::string> replies;
  SerialWorker worker([&](SerialWorker::Task task) { owner.post(std::move(task)); });
  worker.submit(
      [&] {
        running.set_value();
        // Gives up after 5 s, so that a submit waiting for this command fails the check below
        // instead of hanging the test.
        (void)opened.wait_for(5s);
        return Answer::failure("slow");
      },
      [&](Answer answer) { replies.push_back(answer.json); });
  ASSERT_EQ(running.get_future().wait_for(10s), std::future_status::ready);
  auto before = std::chrono::steady_clock::now();
  worker.submit([] { return Answer::success("true"); },
                [&](Answer answer) { replies.push_back(answer.json); });
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  gate.set_value();
  ASSERT_TRUE(owner.run_until(2));
  EXPECT_EQ(replies, (std::vector<std::string>{R"("slow")", "true"}));
}

// A throw is one failed answer: the worker lives on, and a gateway lock held by the thrower is
// poisoned for the commands after it.
TEST(SerialWorker, ACommandThatThrowsFailsAloneAndPoisonsTheLockItHeld) {
  OwnerLoop owner;
  GatewayState state;
  FixedEnvironment env({"PATH=/nonexistent", "HOME=/nonexistent"});
  testing::FakeClock clock;
  Dispatcher dispatcher(state, env, clock);
  std::vector<Answer> replies;
  SerialWorker worker([&](SerialWorker::Task task) { owner.post(std::move(task)); });
  auto keep = [&](Answer answer) { replies.push_back(std::move(answer)); };
  worker.submit([]() -> Answer { throw std::bad_alloc(); }, keep);
  worker.submit(
      [&]() -> Answer {
        auto lock = state.lock();
        throw std::runtime_error("failed while holding the lock");
      },
      keep);
  worker.submit([&] { return dispatcher.handle(R"({"command":"stop_gateway"})"); }, keep);
  ASSERT_TRUE(owner.run_until(3));
  const std::string internal = json_string(SerialWorker::kInternalError);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(replies[0].json, internal);
  EXPECT_EQ(replies[1].json, internal);
  EXPECT_FALSE(replies[2].ok);
  EXPECT_EQ(replies[2].json, R"("Internal lock error")");
}

}  // namespace
}  // namespace kova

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
#include "app/host_action.h"
#include "runtime/gateway/status.h"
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

// The window as an update asked for from the desktop sees it: what the page is shown.
class ActionShell final : public Shell {
 public:
  explicit ActionShell(OwnerLoop& owner) : owner_(owner) {}
  void take_options(int&, char**&) override {}
  Result<void> run(int&, char**&, const ShellOptions&) override { return {}; }
  void present(const std::string&) override {}
  void notify(std::string) override {}
  void show_action(std::string progress) override { seen.push_back("step " + progress); }
  void end_action(std::string sentence, std::string) override { seen.push_back("end " + sentence); }
  std::string launch_token() override { return {}; }
  void post(std::function<void()> task) override { owner_.post(std::move(task)); }
  std::vector<std::string> seen;

 private:
  OwnerLoop& owner_;
};

// An update asked for again while one is under way joins it: one cycle, one end shown. Once it
// has ended, the next request is a new one.
TEST(AskedUpdate, ARequestWhileOneRunsJoinsIt) {
  OwnerLoop owner;
  ActionShell shell(owner);
  SerialWorker worker([&owner](SerialWorker::Task task) { owner.post(std::move(task)); });
  bool running = false;
  std::atomic<int> cycles{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto update = [&](const UpdateProgress&) -> Result<LauncherStatus> {
    ++cycles;
    released.wait();
    return LauncherStatus{false, false, true, true, "Kova is up to date."};
  };
  // Runs the owner's tasks until everything given to the worker so far has run and shown.
  std::size_t ran = 0;
  auto settle = [&] {
    bool settled = false;
    worker.submit([] { return Answer::success("null"); }, [&settled](Answer) { settled = true; });
    while (!settled) {
      if (!owner.run_until(++ran)) return false;
    }
    return true;
  };
  run_asked_update(worker, shell, running, update);
  run_asked_update(worker, shell, running, update);
  release.set_value();
  ASSERT_TRUE(settle());
  EXPECT_EQ(cycles, 1);
  EXPECT_FALSE(running);
  run_asked_update(worker, shell, running, update);
  ASSERT_TRUE(settle());
  EXPECT_EQ(cycles, 2);
  EXPECT_EQ(shell.seen, (std::vector<std::string>{"step Updating Kova…", "end Kova is up to date.",
                                                  "step Updating Kova…", "end Kova is up to date."}));
}

}  // namespace
}  // namespace kova

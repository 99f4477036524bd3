#include "app/launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/answer.h"
#include "app/bridge.h"

namespace kova {
namespace {

// The secret the injected script closes over.
std::string secret_in(const std::string& script) {
  const std::string before = "const secret = '";
  auto start = script.find(before) + before.size();
  return script.substr(start, script.find('\'', start) - start);
}

// Plays the window for one run: takes a toolkit option of its own, asks for the desk the
// command line named with the token of a dock's request, posts `messages` as the page showing
// at each address would, with the launch's secret, then serves tasks posted to the UI thread
// until the first has run.
class FakeShell final : public Shell {
 public:
  struct Message {
    std::string page_uri;
    std::string command;
  };

  void take_options(int& argc, char**& argv) override {
    auto end = std::remove(argv + 1, argv + argc, std::string_view("--toolkit-option"));
    argc = static_cast<int>(end - argv);
  }
  Result<void> run(int&, char**&, const ShellOptions& options) override {
    if (options.launch.desk) options.on_desk_asked(*options.launch.desk, "dock-token");
    for (const Message& m : messages) {
      options.on_message(R"({"secret":")" + secret_in(options.injected_script) +
                             R"(","command":")" + m.command + R"(","args":{}})",
                         m.page_uri,
                         [this](std::string reply) { seen.push_back("reply " + reply); });
    }
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, std::chrono::seconds(30), [this] { return !tasks_.empty(); })) {
      return Error{"nothing was posted to the window"};
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    // A window that closes ends the process; a failed one returns, which a test can wait for.
    return Error{"the fake window closed"};
  }
  void present(const std::string& token) override { seen.push_back("present " + token); }
  void notify(std::string text) override { seen.push_back("notify " + text); }
  void show_action(std::string progress) override { seen.push_back("action " + progress); }
  void end_action(std::string sentence, std::string) override { seen.push_back("end " + sentence); }
  std::string launch_token() override { return "press-token"; }
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_one();
  }

  std::vector<Message> messages;
  std::vector<std::string> seen;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// A desk asked for from outside the page goes through the command handler like the page's own
// press; only a refusal brings the window forward, with the request's token and the sentence in
// its status line. The toolkit's options never reach the launcher's own reading.
TEST(Launcher, AskedDeskComesForwardOnlyWhenRefused) {
  struct Case {
    Answer answer;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {Answer::failure("Start Kova first"), {"present dock-token", "notify Start Kova first"}},
      {Answer::success("null"), {}},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    std::vector<std::string> requests;
    LauncherBuild build;
    build.shell = &shell;
    build.wrap_handler = [&](Bridge::Handler) -> Bridge::Handler {
      return [&](std::string_view request) {
        requests.emplace_back(request);
        return c.answer;
      };
    };
    const char* argv[] = {"dizi-zizeruva", "--toolkit-option", "--desk=control", nullptr};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(3, const_cast<char**>(argv), build), 101);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error while running Kova launcher: the fake window closed\n");
    EXPECT_EQ(requests,
              std::vector<std::string>{R"({"args":{"which":"control"},"command":"open_desk"})"});
    EXPECT_EQ(shell.seen, c.seen) << c.answer.json;
  }
}

// Only our own page may call: a message with the launch's secret from any other address is
// refused at once and runs nothing, while the same from our page runs.
TEST(Launcher, RefusesTheRightSecretFromAnotherAddress) {
  FakeShell shell;
  shell.messages = {{"https://elsewhere.example/index.html", "get_status"},
                    {"kova://app/index.html", "get_status"}};
  std::vector<std::string> commands;
  LauncherBuild build;
  build.shell = &shell;
  build.wrap_handler = [&](Bridge::Handler) -> Bridge::Handler {
    return [&](std::string_view request) {
      commands.push_back(nlohmann::json::parse(request)["command"]);
      return Answer::success("1");
    };
  };
  const char* argv[] = {"dizi-zizeruva", nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(1, const_cast<char**>(argv), build), 101);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(commands, std::vector<std::string>{"get_status"});
  EXPECT_EQ(shell.seen, (std::vector<std::string>{"reply " + reply_text(refused_sender()),
                                                  R"(reply {"ok":true,"value":1})"}));
}

}  // namespace
}  // namespace kova

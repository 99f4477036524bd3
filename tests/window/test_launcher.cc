// The launcher with a probe page and four commands of its own, for the window tests:
//   test_sleep {ms}   holds the worker like a slow start (prints "sleeping" first)
//   test_fail         fails with a plain sentence
//   test_report {...} prints "report <json>" on standard output
//   test_scenario     the probe page's scenario: NAME from --scenario=NAME, else "bridge"
// With --close-as-desk-refused, the answer to a desk asked for from outside reaches the window
// in the same main-loop pass as its closing, right after it: the refusal finds no window.
#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "app/gtk/executable/start_environment.h"
#include "app/gtk/executable/toolkit_options.h"
#include "app/launcher.h"

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The platform's shell, except that the task after the flagged answer first closes the window as
// Ctrl+W does.
class ClosingShell final : public kova::Shell {
 public:
  void take_options(int& argc, char**& argv) override { real_.take_options(argc, argv); }
  kova::Result<void> run(int& argc, char**& argv, const kova::ShellOptions& options) override {
    return real_.run(argc, argv, options);
  }
  void present(const std::string& token) override { real_.present(token); }
  void notify(std::string text) override { real_.notify(std::move(text)); }
  void show_action(std::string progress) override { real_.show_action(std::move(progress)); }
  void end_action(std::string sentence, std::string status_json) override {
    real_.end_action(std::move(sentence), std::move(status_json));
  }
  std::string launch_token() override { return real_.launch_token(); }
  void post(std::function<void()> task) override {
    if (close_before_next_.exchange(false)) {
      task = [task = std::move(task)] {
        g_action_group_activate_action(G_ACTION_GROUP(g_application_get_default()), "close",
                                       nullptr);
        say("closed");
        task();
      };
    }
    real_.post(std::move(task));
  }
  // Called on the worker before the answer that follows is posted, from the same thread.
  void close_before_next_answer() { close_before_next_ = true; }

 private:
  kova::Shell& real_ = kova::platform_shell();
  std::atomic<bool> close_before_next_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // As the executable does, before anything connects to the bus.
  std::optional<std::string> display;
  kova::gtk::without_toolkit_options(argc, argv, &display);
  const auto settled = kova::gtk::settle_start_environment(display);
  std::string scenario = "bridge";
  bool close_as_desk_refused = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--scenario=")) scenario = arg.substr(11);
    if (arg == "--close-as-desk-refused") close_as_desk_refused = true;
  }
  static ClosingShell closing_shell;
  kova::LauncherBuild build;
  build.start_token = settled.start_token;
  build.extra_option_prefixes = {"--scenario=", "--close-as-desk-refused"};
  if (close_as_desk_refused) build.shell = &closing_shell;
  // The probe page frames our own files and runs inline scripts in a srcdoc frame, which the
  // page's policy forbids; served without one, it is also what shows that the policy, not
  // something else, stops the requests the policy test makes. The notices the host sends must
  // arrive under the page's own policy.
  if (scenario != "notice") build.content_policy = {};
  build.wrap_handler = [scenario](kova::Bridge::Handler real) -> kova::Bridge::Handler {
    return [real, scenario](std::string_view request) -> kova::Answer {
      auto json = nlohmann::json::parse(request, nullptr, false);
      std::string command = json.is_object() && json.value("command", nlohmann::json()).is_string()
                                ? json["command"].get<std::string>()
                                : "";
      nlohmann::json args = json.is_object() ? json.value("args", nlohmann::json::object())
                                             : nlohmann::json::object();
      if (command == "test_sleep") {
        say("sleeping");
        std::this_thread::sleep_for(std::chrono::milliseconds(args.value("ms", 0)));
        return kova::Answer::success("null");
      }
      if (command == "test_fail") return kova::Answer::failure("The test command failed.");
      if (command == "test_scenario") return kova::Answer::success(nlohmann::json(scenario).dump());
      if (command == "test_report") {
        say("report " + args.dump());
        return kova::Answer::success("null");
      }
      if (command == "open_desk") closing_shell.close_before_next_answer();
      return real(request);
    };
  };
  return kova::run(argc, argv, build);
}

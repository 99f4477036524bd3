// The launcher with a probe page and four commands of its own, for the window tests:
//   test_sleep {ms}   holds the worker like a slow start (prints "sleeping" first)
//   test_fail         fails with a plain sentence
//   test_report {...} prints "report <json>" on standard output
//   test_scenario     the probe page's scenario: NAME from --scenario=NAME, else "bridge"
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "app/launcher.h"

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario = "bridge";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--scenario=")) scenario = arg.substr(11);
  }
  kova::LauncherBuild build;
  build.extra_option_prefixes = {"--scenario="};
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
      return real(request);
    };
  };
  return kova::run(argc, argv, build);
}

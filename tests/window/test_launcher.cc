// The launcher with a probe page and three commands of its own, for the window tests:
//   test_sleep {ms}   holds the worker like a slow start (prints "sleeping" first)
//   test_fail         fails with a plain sentence
//   test_report {...} prints "report <json>" on standard output
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/launcher.h"

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  kova::LauncherBuild build;
  build.wrap_handler = [](kova::Bridge::Handler real) -> kova::Bridge::Handler {
    return [real](std::string_view request) -> kova::Answer {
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
      if (command == "test_report") {
        say("report " + args.dump());
        return kova::Answer::success("null");
      }
      return real(request);
    };
  };
  return kova::run(argc, argv, build);
}

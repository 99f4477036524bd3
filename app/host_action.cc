#include "app/host_action.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace kova {
namespace {

std::string event_script(const nlohmann::json& detail) {
  // Invalid UTF-8 (an operating system's text in some locale) is replaced, never thrown.
  return "window.dispatchEvent(new CustomEvent(\"" + std::string(kActionEvent) + "\", {detail: " +
         detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}));";
}

}  // namespace

std::string action_running_script(std::string_view progress) {
  return event_script({{"progress", std::string(progress)}});
}

std::string action_ended_script(std::string_view sentence, std::string_view status_json) {
  auto status = nlohmann::json::parse(status_json, nullptr, false);
  if (status.is_discarded()) status = nullptr;
  return event_script({{"sentence", std::string(sentence)}, {"status", std::move(status)}});
}

void run_asked_update(SerialWorker& worker, Shell& shell, bool& running,
                      std::function<Result<LauncherStatus>(const UpdateProgress&)> update) {
  // A second whole cycle would stop the gateway just started again, to upgrade nothing.
  if (running) return;
  running = true;
  // Each step is posted from the worker before its answer, so the page sees them in order and
  // the end last.
  worker.submit(
      [&shell, update = std::move(update)] {
        const UpdateProgress progress = [&shell](std::string_view text) {
          shell.post([&shell, text = std::string(text)] { shell.show_action(text); });
        };
        progress(kUpdatingProgress);
        auto result = update(progress);
        if (!result) return Answer::failure(result.error());
        return Answer::success(to_json(*result));
      },
      [&shell, &running](Answer answer) {
        running = false;
        auto value = nlohmann::json::parse(answer.json, nullptr, false);
        if (answer.ok) {
          const auto message = value.is_object() ? value.value("message", "") : "";
          shell.end_action(message, answer.json);
        } else {
          shell.end_action(value.is_string() ? value.get<std::string>() : answer.json, "null");
        }
      });
}

}  // namespace kova

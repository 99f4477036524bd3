#include "app/dispatcher.h"

#include "runtime/status.h"

namespace kova {
namespace {

template <class T>
Answer from_result(const Result<T>& result) {
  if (!result) return Answer::failure(result.error());
  if constexpr (std::is_same_v<T, void>) {
    return Answer::success("null");
  } else {
    return Answer::success(to_json(result.value()));
  }
}

}  // namespace

Answer Answer::failure(std::string_view sentence) { return {false, json_string(sentence)}; }

Answer command_not_found(std::string_view command) {
  return Answer::failure("command " + std::string(command) + " not found");
}

Dispatcher::Dispatcher(GatewayState& state, const Environment& env) : state_(state), env_(env) {}

std::optional<Answer> Dispatcher::dispatch(std::string_view command, const nlohmann::json& args) {
  (void)args;
  if (command == "get_status") return Answer::success(to_json(get_status(state_, env_)));
  return std::nullopt;
}

Answer Dispatcher::handle(std::string_view request_json) {
  auto request = nlohmann::json::parse(request_json, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded() || !request.is_object() || !request.contains("command") ||
      !request["command"].is_string()) {
    return Answer::failure("malformed command request");
  }
  const auto& command = request["command"].get_ref<const std::string&>();
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  auto found = request.find("args");
  const nlohmann::json& args = found == request.end() ? kNoArgs : *found;
  if (auto answer = dispatch(command, args)) return *answer;
  return command_not_found(command);
}

}  // namespace kova

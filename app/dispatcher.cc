/*
 * Runs the host command a JSON request names and turns its outcome into an Answer. handle() parses
 * the text and passes the name and arguments to dispatch(), which compares names one by one and
 * gives nothing for a stranger, so that handle() can word the refusal. Results pass through
 * from_result(), which makes an error a failed answer. The commands share the gateway state,
 * environment and clock held by reference, which must outlive the dispatcher.
 */
#include "app/dispatcher.h"

#include "runtime/commands/desk.h"
#include "runtime/commands/gateway_control.h"
#include "runtime/gateway/status.h"
#include "runtime/install/installation.h"

namespace kova {
namespace {

template <class T>
Answer from_result(const Result<T>& result) {
  if (!result) return Answer::failure(result.error());
  // A void result has no value to convert, yet the answer still needs valid JSON to be placed in a
  // reply, hence "null".
  if constexpr (std::is_same_v<T, void>) {
    return Answer::success("null");
  } else {
    return Answer::success(to_json(result.value()));
  }
}

// The refusal when open_desk's `which` is absent or not a string: the command does not run.
std::optional<Answer> refuse_which(const nlohmann::json& args) {
  // The key is checked before it is read: operator[] on a const JSON object requires the key to
  // exist.
  if (!args.is_object() || !args.contains("which")) {
    return Answer::failure("argument `which` of command open_desk is missing");
  }
  const auto& which = args["which"];
  if (!which.is_string()) {
    return Answer::failure("argument `which` of command open_desk must be a string, not " +
                           std::string(which.type_name()));
  }
  return std::nullopt;
}

}  // namespace

Answer command_not_found(std::string_view command) {
  return Answer::failure("command " + std::string(command) + " not found");
}

Dispatcher::Dispatcher(GatewayState& state, const Environment& env, Clock& clock)
    : state_(state), env_(env), clock_(clock) {}

// Only open_desk reads its arguments; the others ignore whatever the page sends.
std::optional<Answer> Dispatcher::dispatch(std::string_view command, const nlohmann::json& args) {
  if (command == "get_status") {
    // Gateway control, not the report, lets go of a gateway that has ended by itself.
    (void)collect_ended_gateway(state_, clock_);
    return Answer::success(to_json(get_status(state_, env_)));
  }
  if (command == "ensure_runtime") return from_result(ensure_runtime(env_));
  if (command == "start_gateway") return from_result(start_gateway(state_, env_, clock_));
  if (command == "stop_gateway") return from_result(stop_gateway(state_, env_, clock_));
  if (command == "open_desk") {
    // This has to come before the get below, which throws when the value is not a string.
    if (auto refusal = refuse_which(args)) return refusal;
    return from_result(open_desk(args["which"].get<std::string>(), env_));
  }
  return std::nullopt;
}

Answer Dispatcher::handle(std::string_view request_json) {
  auto request = nlohmann::json::parse(request_json, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded() || !request.is_object() || !request.contains("command") ||
      !request["command"].is_string()) {
    return Answer::failure("malformed command request");
  }
  // A reference into request, not a copy, so request must stay alive and unchanged until the
  // answer is made.
  const auto& command = request["command"].get_ref<const std::string&>();
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  auto found = request.find("args");
  // {"command":"open_desk"} runs with an empty object and is told that `which` is missing;
  // "args":null is passed on as null and gets the same refusal.
  const nlohmann::json& args = found == request.end() ? kNoArgs : *found;
  if (auto answer = dispatch(command, args)) return *answer;
  return command_not_found(command);
}

}  // namespace kova

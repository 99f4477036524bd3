#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/answer.h"
#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/gateway/gateway_state.h"

namespace kova {

/// Maps the page's command names to the host commands. Stateless apart from the references it is
/// given; the caller runs it on one thread at a time.
class Dispatcher {
 public:
  /// `clock` paces the gateway's start-up wait and stop pause.
  Dispatcher(GatewayState& state, const Environment& env, Clock& clock = system_clock());

  /// Runs the named command with the page's argument object. Nothing when the name is not a
  /// command (the caller refuses it); a refusal answer for a bad argument, without running.
  std::optional<Answer> dispatch(std::string_view command, const nlohmann::json& args);

  /// Decodes one request, {"command": "...", "args": {...}}, and answers it; unknown commands and
  /// malformed requests are refused, never thrown.
  Answer handle(std::string_view request_json);

 private:
  GatewayState& state_;
  const Environment& env_;
  Clock& clock_;
};

/// The refusal for a name that is not in the command table.
Answer command_not_found(std::string_view command);

}  // namespace kova

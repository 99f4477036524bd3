#include "runtime/gateway/status.h"

#include <nlohmann/json.hpp>

#include "runtime/base/lookup.h"
#include "runtime/gateway/health_probe.h"

namespace kova {

std::string json_string(std::string_view text) {
  // Invalid UTF-8 (say, from an OS message in an odd locale) is replaced rather than thrown on.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string to_json(const LauncherStatus& status) {
  nlohmann::ordered_json object;
  object["online"] = status.online;
  object["managed"] = status.managed;
  object["kovaInstalled"] = status.kova_installed;
  object["uvInstalled"] = status.uv_installed;
  object["message"] = status.message;
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

LauncherStatus status_found_now(const Environment& env, bool already_answered) {
  LauncherStatus status;
  // One probe for the flag, so that it and the caller's sentence never disagree.
  status.online = already_answered || gateway_online();
  status.kova_installed = already_answered || kova_bin(env).has_value();
  status.uv_installed = uv_bin(env).has_value();
  return status;
}

LauncherStatus get_status(GatewayState& state, const Environment& env) {
  const bool managed = state.managed();
  LauncherStatus status = status_found_now(env);
  status.managed = managed;
  if (status.online) {
    status.message = kMessageOnline;
  } else if (status.managed) {
    status.message = kMessageStarting;
  } else if (!status.kova_installed) {
    status.message = kMessageReadyToInstall;
  } else {
    status.message = kMessageOffline;
  }
  return status;
}

}  // namespace kova

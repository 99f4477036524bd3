#pragma once

#include <string>
#include <string_view>

#include "runtime/base/environment.h"
#include "runtime/gateway/gateway_state.h"

namespace kova {

inline constexpr std::string_view kMessageOnline = "Online — desk is ready";
inline constexpr std::string_view kMessageStarting = "Starting…";
inline constexpr std::string_view kMessageReadyToInstall = "Ready to install Kova";
inline constexpr std::string_view kMessageOffline = "Offline";

/// The status record that four commands answer with.
struct LauncherStatus {
  bool online = false;
  bool managed = false;
  bool kova_installed = false;
  bool uv_installed = false;
  std::string message;
};

/// Compact JSON with the keys online, managed, kovaInstalled, uvInstalled, message in that order;
/// only '"', '\' and control characters are escaped, other text stays raw UTF-8.
std::string to_json(const LauncherStatus& status);

/// Writes a string as a JSON string literal with the escaping rules above.
std::string json_string(std::string_view text);

/// The status record's flags as found now, `managed` false and no message, for the caller to
/// complete: online from one health probe, kova and uv from their lookups. When the caller has
/// just seen the gateway answer (`already_answered`), it is online without a probe and taken to
/// be kova's, so kova is not looked up.
LauncherStatus status_found_now(const Environment& env, bool already_answered = false);

/// The status report. Never fails and changes nothing: it holds the lock only to read whether the
/// slot holds a child, never across a probe.
LauncherStatus get_status(GatewayState& state, const Environment& env = system_environment());

}  // namespace kova

/*
 * Turns a desk name into a page address on the local gateway and hands it to the URL opener,
 * stopping at the first step that fails.
 */
#include "runtime/commands/desk.h"

#include <optional>
#include <string_view>

#include "runtime/base/components.h"
#include "runtime/gateway/health_probe.h"
#include "runtime/process/url_opener.h"

namespace kova {
namespace {

std::optional<std::string_view> desk_path(const std::string& which) {
  if (which == "trade" || which == "terminal") return components::kTradePath;
  if (which == "control") return components::kControlPath;
  return std::nullopt;
}

}  // namespace

Result<void> open_desk(const std::string& which, const Environment& env) {
  if (!gateway_online()) return Error{"Start Kova first"};
  auto path = desk_path(which);
  if (!path) return Error{"Unknown desk"};
  auto opened = open_url(std::string(components::kGatewayBase) + std::string(*path), env);
  if (!opened) return Error{"Could not open browser: " + opened.error()};
  return {};
}

}  // namespace kova

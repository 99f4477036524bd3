#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/base/result.h"
#include "runtime/commands/gateway_control.h"
#include "runtime/gateway/gateway_state.h"
#include "runtime/gateway/status.h"

namespace kova {

/// What the window shows while each step of an update runs.
inline constexpr std::string_view kUpdatingProgress = "Updating Kova…";
inline constexpr std::string_view kStoppingProgress = "Stopping…";
inline constexpr std::string_view kStartingProgress = "Starting desk…";

/// The refusals, made before anything is stopped or run.
inline constexpr std::string_view kUpdateNeedsKova =
    "Kova is not installed yet: press Install & Start to install it.";
inline constexpr std::string_view kUpdateNeedsUv = "Kova cannot be updated: uv was not found.";

/// The longest `uv tool upgrade kova` may run before its group is ended, as for an install; and
/// the longest `uv tool list`, which reads only what is on disk, may take.
inline constexpr std::chrono::minutes kUvToolUpgradeDeadline{20};
inline constexpr std::chrono::seconds kUvToolListDeadline{30};

/// Told the text of each step as it begins after the first, kUpdatingProgress, which the caller
/// shows: kStoppingProgress, kUpdatingProgress again, kStartingProgress. On the update's thread.
using UpdateProgress = std::function<void(std::string_view text)>;

/// The version `uv tool list` names for kova in its output ("kova v0.4.1" on a line of its
/// own); nothing when no such line is there.
std::optional<std::string> kova_version_in(std::string_view tool_list);

/// The restart's sentence when the upgrade has left kova (or uv) missing: nothing is installed
/// unasked.
inline constexpr std::string_view kRestartNeedsInstall =
    "Kova is no longer installed. Press Install & Start to install it again.";

/// Updates kova through uv. Refuses, running nothing, when kova is not installed or uv is not
/// found. Every Kova gateway is stopped first (stop_every_gateway): ours, and any other on the
/// port whatever it answers; one that will not stop fails the update before anything is
/// upgraded. Then `uv tool upgrade kova` runs as an install (run_with_deadline,
/// kUvToolUpgradeDeadline). Ours is started again as start_gateway does (with `spawner`) when it
/// was running or answered, also when the upgrade failed; not when the launcher's exit ended the
/// upgrade, and not when kova is no longer installed (then the sentence says to install it). A
/// gateway started outside is never replaced by ours: the sentence says it was stopped. uv lists
/// the versions before the stop and after the start, so that the gateway is down for the
/// upgrade alone. Answers the status afterwards, its message the one sentence for the user: the
/// versions before and after where `uv tool list` tells them, that kova was already up to date,
/// or why the update failed (and why the gateway did not start again, if it did not).
Result<LauncherStatus> update_kova(GatewayState& state, const Environment& env,
                                   Clock& clock, const UpdateProgress& progress,
                                   const GatewaySpawner& spawner = spawn,
                                   const PortListenerLookup& port_listeners = port_listener_pids);

}  // namespace kova

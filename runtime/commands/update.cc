#include "runtime/commands/update.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "runtime/base/components.h"
#include "runtime/base/lookup.h"
#include "runtime/gateway/gateway_port.h"
#include "runtime/gateway/health_probe.h"
#include "runtime/install/deadline_run.h"
#include "runtime/install/installation.h"
#include "runtime/install/installs_in_flight.h"

namespace kova {
namespace {

// uv's listing goes to a file rather than a pipe: the run is an install like any other (null
// streams, its own group, a deadline), and the shell only redirects. uv and the file travel as
// positional parameters.
constexpr std::string_view kListIntoFile = "\"$0\" tool list > \"$1\"";

// What uv lists for kova, or nothing when it cannot be told (no listing, no line for kova).
std::optional<std::string> installed_version(const std::string& uv, const Environment& env,
                                             Clock& clock) {
  auto listing_file = make_private_temp_file(env, "kova-uv-tools.");
  if (!listing_file) return std::nullopt;
  const std::string& path = *listing_file;
  auto status = run_with_deadline({"sh", {"-c", std::string(kListIntoFile), uv, path}}, env,
                                  clock, kUvToolListDeadline, path);
  std::optional<std::string> version;
  if (status && status->has_value() && status->value().success()) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream listing;
    listing << file.rdbuf();
    version = kova_version_in(listing.str());
  }
  unlink(path.c_str());
  return version;
}

// The sentence for the upgrade's own outcome, ending without its full stop so that the gateway's
// failure to start again can follow it.
std::string upgrade_outcome(const Result<std::optional<ExitStatus>>& run,
                            const std::optional<std::string>& before,
                            const std::optional<std::string>& after) {
  // Whatever uv answered then, it was ended or about to be.
  if (installs_closed()) return "The update of Kova was ended as Kova closed";
  if (!run) return "Kova could not be updated: " + run.error();
  if (!run->has_value()) {
    return "Kova could not be updated: uv tool upgrade kova did not finish within " +
           std::to_string(kUvToolUpgradeDeadline.count()) + " minutes";
  }
  if (!run->value().success()) {
    return "Kova could not be updated: uv tool upgrade kova failed (" + run->value().text() + ")";
  }
  if (before && after && *before != *after) {
    return "Kova was updated from " + *before + " to " + *after;
  }
  if (before && after) return "Kova is already up to date (" + *after + ")";
  if (after) return "Kova is up to date (" + *after + ")";
  return "Kova is up to date";
}

LauncherStatus status_after(GatewayState& state, const Environment& env, std::string message) {
  LauncherStatus status = status_found_now(env);
  status.managed = state.managed();
  status.message = std::move(message);
  return status;
}

}  // namespace

std::optional<std::string> kova_version_in(std::string_view tool_list) {
  constexpr std::string_view kLead = "kova v";
  while (!tool_list.empty()) {
    const auto end = tool_list.find('\n');
    std::string_view line = tool_list.substr(0, end);
    tool_list = end == std::string_view::npos ? std::string_view() : tool_list.substr(end + 1);
    if (!line.starts_with(kLead)) continue;
    line.remove_prefix(kLead.size());
    line = line.substr(0, line.find_first_of(" \t\r"));
    if (!line.empty()) return std::string(line);
  }
  return std::nullopt;
}

Result<LauncherStatus> update_kova(GatewayState& state, const Environment& env, Clock& clock,
                                   const UpdateProgress& progress, const GatewaySpawner& spawner,
                                   const PortListenerLookup& port_listeners) {
  if (!kova_bin(env)) return Error{std::string(kUpdateNeedsKova)};
  auto uv = uv_bin(env);
  if (!uv) return Error{std::string(kUpdateNeedsUv)};

  // The versions are listed while the gateway runs, so that it is down for the upgrade alone.
  const auto before = installed_version(*uv, env, clock);
  // The gateway imports kova's code as it runs: every Kova gateway goes before the code under it
  // changes, ours and any other on the port, whatever it answers.
  state.endings().wait();
  const bool was_online = gateway_online();
  StoppedGateways stopped;
  if (state.managed() || port_taken(components::kGatewayPort)) {
    progress(kStoppingProgress);
    auto result = stop_every_gateway(state, clock, port_listeners);
    if (!result) return Error{"Kova was not updated: " + result.error()};
    stopped = std::move(*result);
    progress(kUpdatingProgress);
  }

  auto run = run_with_deadline({*uv, {"tool", "upgrade", "kova"}}, env, clock,
                               kUvToolUpgradeDeadline);
  const bool upgraded = run && run->has_value() && run->value().success();
  // Ours is started again if it ran, or answered, before; one started outside is the user's to
  // start again, with their own flags and environment. Not when the launcher is going: a gateway
  // started now would outlive it, unasked for.
  const bool start_again =
      (stopped.ours_running || (stopped.ours_recorded && was_online)) && !installs_closed();
  std::optional<Result<LauncherStatus>> started;
  if (start_again && (!kova_bin(env) || !uv_bin(env))) {
    // Starting would install it again, for as long as an install takes, unasked for.
    started = Result<LauncherStatus>(Error{std::string(kRestartNeedsInstall)});
  } else if (start_again) {
    progress(kStartingProgress);
    started = start_gateway(state, env, clock, spawner, port_listeners);
  }
  // A listing after a failed run could only repeat the one before.
  const auto after = upgraded ? installed_version(*uv, env, clock) : std::nullopt;
  std::string message = upgrade_outcome(run, before, after);
  if (started && !*started) {
    message += ", and the gateway did not start again: " + started->error();
  } else {
    message += ".";
  }
  for (const auto& gateway : stopped.outside) {
    message += " The gateway started outside Kova (" + gateway +
               ") was stopped: start it again the way you started it.";
  }
  if (started && *started) {
    (*started)->message = std::move(message);
    return **started;
  }
  return status_after(state, env, std::move(message));
}

}  // namespace kova

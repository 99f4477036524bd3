#include "runtime/commands/gateway_control.h"

#include <chrono>
#include <utility>

#include "runtime/base/components.h"
#include "runtime/base/lookup.h"
#include "runtime/gateway/gateway_finder.h"
#include "runtime/gateway/gateway_port.h"
#include "runtime/gateway/health_probe.h"
#include "runtime/install/deadline_run.h"
#include "runtime/install/installation.h"
#include "runtime/process/process_ending.h"

namespace kova {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kStartDeadline{45};
constexpr milliseconds kStartPollInterval{400};
constexpr milliseconds kStopPause{300};
constexpr std::string_view kLockError = "Internal lock error";

// The outcome is deliberately dropped: the handle goes either way, and a child that cannot be
// signalled or waited for is nothing the user can act on. Counted, so that the launcher's way out
// finishes it rather than leave a gateway deaf to SIGTERM running.
void end_recorded_child(GatewayState& state, std::optional<Child>& slot, Clock& clock) {
  auto counted = state.endings().count();
  (void)end_child_group_and_collect(*slot, clock);
  slot.reset();
}

LauncherStatus already_online(GatewayState& state, const Environment& env) {
  const bool managed = state.managed();
  // Whatever answers is taken to be kova's gateway; kova is not looked up.
  LauncherStatus status = status_found_now(env, /*already_answered=*/true);
  status.managed = managed;
  status.message = "Already online";
  return status;
}

// The first process has ended during the start-up wait: whatever it left in its group (a worker
// still starting, or already serving) goes too, before the user is told, so that Start works
// again at once.
std::string end_exited_gateway(GatewayState& state, Child& child, Clock& clock) {
  auto counted = state.endings().count();
  if (auto status = end_child_group_and_collect(child, clock)) return status->text();
  auto status = child.try_wait();
  return status.ok() && status.value() ? status.value()->text() : status.error();
}

}  // namespace

Result<LauncherStatus> start_gateway(GatewayState& state, const Environment& env, Clock& clock,
                                     const GatewaySpawner& spawner,
                                     const PortListenerLookup& port_listeners,
                                     const ProbeSchedule& schedule) {
  // A gateway found ended may still be ending: its workers would answer the probe now, or hold the
  // port against the new gateway.
  state.endings().wait();
  if (gateway_online()) return already_online(state, env);

  if (auto uv = install_uv(env); !uv) return Error{uv.error()};
  if (auto kova = install_kova(env); !kova) return Error{kova.error()};
  auto kova = kova_bin(env);
  if (!kova) return Error{"Kova binary not found after install"};

  {
    auto lock = state.lock();
    if (lock.poisoned()) return Error{std::string(kLockError)};
    if (lock.slot()) end_recorded_child(state, lock.slot(), clock);
  }
  auto port = free_gateway_port(clock, port_listeners, schedule);
  if (!port) return Error{port.error()};
  if (*port == PortState::kGatewayOnline) return already_online(state, env);

  // A group of its own: Ctrl-C in the launcher's terminal leaves it running, and Stop reaches the
  // workers a Python server forks as well as the process we started.
  const Command command = quiet_in_own_group(
      {*kova, {components::kGatewayArgs.begin(), components::kGatewayArgs.end()}});
  auto child = spawner(command, env);
  if (!child) return Error{"Could not start Kova gateway: " + child.error()};

  {
    auto lock = state.lock();
    // The new process is released, not killed: nothing can record it, and killing a gateway the
    // user may already reach would be worse than leaving it to the next stop.
    if (lock.poisoned()) return Error{std::string(kLockError)};
    lock.slot().emplace(std::move(child.value()));
  }

  const auto deadline = clock.now() + kStartDeadline;
  for (;;) {
    if (clock.now() >= deadline) {
      return Error{"Gateway did not become ready in time. Try Start again."};
    }
    if (gateway_online()) {
      return LauncherStatus{true, true, true, true, std::string(kMessageOnline)};
    }
    {
      auto lock = state.lock();
      if (lock.poisoned()) return Error{std::string(kLockError)};
      auto& slot = lock.slot();
      if (slot) {
        auto ended = slot->has_ended();
        if (ended.ok() && ended.value()) {
          std::string text = end_exited_gateway(state, *slot, clock);
          slot.reset();
          return Error{"Gateway exited early (" + text + "). Try Start again."};
        }
      }
    }
    clock.sleep_for(kStartPollInterval);
  }
}

Result<LauncherStatus> stop_gateway(GatewayState& state, const Environment& env, Clock& clock,
                                    const PortListenerLookup& port_listeners) {
  auto lock = state.lock();
  if (lock.poisoned()) return Error{std::string(kLockError)};
  // What was left to end in the background is waited for, so that the answer below is about what
  // remains.
  state.endings().wait();

  std::optional<Child> child = std::exchange(lock.slot(), std::nullopt);
  if (child) {
    end_recorded_child(state, child, clock);
  } else if (gateway_online()) {
    // Started outside the launcher: only a Kova gateway holding the port is asked to end, and
    // what else answers there is the user's. How it fares is not looked at; the probes below
    // tell the user what happened.
    auto gateways = kova_gateways_among(find_port_holders(port_listeners));
    (void)end_outside_gateways(gateways, clock);
  }

  clock.sleep_for(kStopPause);
  LauncherStatus status = status_found_now(env);
  status.message = status.online ? "Still online (started outside Kova)" : std::string(kMessageOffline);
  return status;
}

Result<StoppedGateways> stop_every_gateway(GatewayState& state, Clock& clock,
                                           const PortListenerLookup& port_listeners) {
  auto lock = state.lock();
  if (lock.poisoned()) return Error{std::string(kLockError)};
  state.endings().wait();
  StoppedGateways stopped;
  std::optional<Child> child = std::exchange(lock.slot(), std::nullopt);
  if (child) {
    auto ended = child->has_ended();
    stopped.ours_recorded = true;
    stopped.ours_running = !ended.ok() || !ended.value();
    end_recorded_child(state, child, clock);
  }
  // Whatever it answers (ready, 503, nothing at all), a Kova gateway on the port runs kova's code.
  if (!port_taken(components::kGatewayPort)) return stopped;
  auto gateways = kova_gateways_among(find_port_holders(port_listeners));
  for (const auto& gateway : gateways) stopped.outside.push_back(gateway.named());
  if (gateways.empty() || end_outside_gateways(gateways, clock)) return stopped;
  const auto& left = gateways.front();
  return Error{"the Kova gateway on port " + std::to_string(components::kGatewayPort) + " (" +
               left.named() + ") did not stop. End it with kill -9 " +
               std::to_string(left.process.pid()) + ", then update again."};
}

bool collect_ended_gateway(GatewayState& state, Clock& clock) {
  auto lock = state.lock();
  if (lock.poisoned() || !lock.slot()) return false;
  auto ended = lock.slot()->has_ended();
  if (!ended.ok() || !ended.value()) return false;
  // Its workers may still serve the port: the group is ours to end, but not while the caller
  // waits.
  state.endings().end_in_background(std::move(*lock.slot()), clock);
  lock.slot().reset();
  return true;
}

}  // namespace kova

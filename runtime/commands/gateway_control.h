#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/base/result.h"
#include "runtime/gateway/gateway_finder.h"
#include "runtime/gateway/gateway_port.h"
#include "runtime/gateway/gateway_state.h"
#include "runtime/gateway/status.h"
#include "runtime/process/process.h"

namespace kova {

/// How the gateway process is started; the product uses kova::spawn.
using GatewaySpawner = std::function<Result<Child>(const Command&, const Environment&)>;

/// Starts `kova gateway run` (installing uv and kova first if needed) unless the gateway already
/// answers, records the child in `state` and waits up to 45 s on `clock` for it to answer. Endings
/// under way are waited for first. A child recorded earlier is ended first, with its group
/// (end_child_group_and_collect: SIGTERM and SIGCONT, a grace, SIGKILL); then the port is readied
/// (free_gateway_port, with `schedule`: a gateway that answers there, even slowly, is left alone
/// and named; a stuck Kova gateway is asked to end; anything else refuses the start). On a
/// deadline the new child stays recorded and running; on an early exit what is left of its group
/// is ended and the slot emptied. Every ending of ours is counted among the gateway endings.
/// Fails with the sentence for the user.
Result<LauncherStatus> start_gateway(GatewayState& state,
                                     const Environment& env = system_environment(),
                                     Clock& clock = system_clock(),
                                     const GatewaySpawner& spawner = spawn,
                                     const PortListenerLookup& port_listeners = port_listener_pids,
                                     const ProbeSchedule& schedule = {});

/// Ends the recorded child and its group with end_child_group_and_collect, counted among the
/// endings in flight; or, with none recorded and a gateway answering, the Kova gateways that hold the port
/// (end_outside_gateways: SIGTERM, the grace, never SIGKILL), and nothing else. Then pauses
/// 300 ms and reports, its online flag and its message from one probe. Holds the lock for its
/// whole run, after the endings under way have finished; fails only on a poisoned lock.
Result<LauncherStatus> stop_gateway(GatewayState& state,
                                    const Environment& env = system_environment(),
                                    Clock& clock = system_clock(),
                                    const PortListenerLookup& port_listeners = port_listener_pids);

/// What stop_every_gateway stopped.
struct StoppedGateways {
  /// A child of ours was recorded, and was ended with its group.
  bool ours_recorded = false;
  /// That child was still running (or could not be told otherwise) when it was ended.
  bool ours_running = false;
  /// The gateways started outside the launcher that were asked to end, as sentences name them.
  std::vector<std::string> outside;
};

/// Stops every Kova gateway before kova's code changes under it: the recorded child, as
/// stop_gateway ends it, then any Kova gateway that still holds the port, whatever it answers,
/// as stop_gateway ends one started outside. Holds the lock for its whole run, after the endings
/// under way. Fails on a poisoned lock, or with the sentence (lower case, to follow a lead-in)
/// naming a gateway that still holds the port after the grace.
Result<StoppedGateways> stop_every_gateway(
    GatewayState& state, Clock& clock = system_clock(),
    const PortListenerLookup& port_listeners = port_listener_pids);

/// Takes a recorded gateway whose first process has ended out of the slot, and ends what is left
/// of its group and collects it in the background (counted among the gateway endings), so that
/// it reads as not managed rather than as starting. Returns whether it took one. Never waits for
/// the grace; a failed poll leaves the child recorded. `clock` must outlive the ending.
bool collect_ended_gateway(GatewayState& state, Clock& clock = system_clock());

}  // namespace kova

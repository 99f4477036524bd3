#pragma once

#include <functional>

#include "runtime/clock.h"
#include "runtime/environment.h"
#include "runtime/gateway_port.h"
#include "runtime/gateway_state.h"
#include "runtime/process.h"
#include "runtime/result.h"
#include "runtime/status.h"

namespace kova {

/// How the gateway process is started; the product uses kova::spawn.
using GatewaySpawner = std::function<Result<Child>(const Command&, const Environment&)>;

/// Starts `kova gateway run` (installing uv and kova first if needed) unless the gateway already
/// answers, records the child in `state` and waits up to 45 s on `clock` for it to answer. Endings
/// under way are waited for first. A child recorded earlier is ended first, with its group
/// (end_group_and_collect: SIGTERM and SIGCONT, a grace, SIGKILL); then the port is readied
/// (free_gateway_port, with `patience`: a gateway that answers there, slowly, is left alone and
/// reported as already online; a stuck one is asked to end; anything else refuses the start). On
/// a deadline the new child stays recorded and running; on an early exit what is left of its group
/// is ended and the slot emptied. Every ending of ours is counted among the endings in flight.
/// Fails with the sentence for the user.
Result<LauncherStatus> start_gateway(GatewayState& state,
                                     const Environment& env = system_environment(),
                                     Clock& clock = system_clock(),
                                     const GatewaySpawner& spawner = spawn,
                                     const PortListenerLookup& port_listeners = port_listener_pids,
                                     const Patience& patience = {});

/// Ends the recorded child and its group with end_group_and_collect, counted among the endings in
/// flight (or, with none recorded, a gateway that answers, through pkill by command line, then
/// waits up to kStopGrace for it to stop answering), pauses 300 ms and reports, its online flag
/// and its message from one probe. Holds the lock for its whole run, after the endings under way
/// have finished; fails only on a poisoned lock.
Result<LauncherStatus> stop_gateway(GatewayState& state,
                                    const Environment& env = system_environment(),
                                    Clock& clock = system_clock());

/// Takes a recorded gateway whose first process has ended out of the slot, and ends what is left
/// of its group and collects it in the background (counted among the endings in flight), so that
/// it reads as not managed rather than as starting. Returns whether it took one. Never waits for
/// the grace; a failed poll leaves the child recorded. `clock` must outlive the ending.
bool collect_ended_gateway(GatewayState& state, Clock& clock = system_clock());

}  // namespace kova

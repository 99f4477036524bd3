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
/// begun by a status poll are waited for first. A child recorded earlier is ended first, with its
/// group (end_child: SIGTERM and SIGCONT, a grace, SIGKILL); then the port is readied
/// (free_gateway_port: a hung gateway of ours on it is ended, another program's refuses the
/// start). On a deadline the new child stays recorded and running; on an early exit what is left
/// of its group is ended and the slot emptied. Fails with the sentence for the user.
Result<LauncherStatus> start_gateway(GatewayState& state,
                                     const Environment& env = system_environment(),
                                     Clock& clock = system_clock(),
                                     const GatewaySpawner& spawner = spawn,
                                     const PortListenerLookup& port_listeners = port_listener_pids);

/// Ends the recorded child and its group with end_child (or, with none recorded, a gateway that
/// answers, through pkill by command line, then waits up to kStopGrace for it to stop answering),
/// pauses 300 ms and reports, its online flag and its message from one probe. Holds the lock for
/// its whole run, after endings begun by a status poll have finished; fails only on a poisoned
/// lock.
Result<LauncherStatus> stop_gateway(GatewayState& state,
                                    const Environment& env = system_environment(),
                                    Clock& clock = system_clock());

}  // namespace kova

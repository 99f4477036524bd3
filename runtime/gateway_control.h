#pragma once

#include <functional>

#include "runtime/clock.h"
#include "runtime/environment.h"
#include "runtime/gateway_state.h"
#include "runtime/process.h"
#include "runtime/result.h"
#include "runtime/status.h"

namespace kova {

/// How the gateway process is started; the product uses kova::spawn.
using GatewaySpawner = std::function<Result<Child>(const Command&, const Environment&)>;

/// Starts `kova gateway run` (installing uv and kova first if needed) unless the gateway already
/// answers, records the child in `state` and waits up to 45 s on `clock` for it to answer. A child
/// recorded earlier is ended first (end_child: SIGTERM, a grace, SIGKILL). On a deadline the new
/// child stays recorded and running; on an early exit the slot is emptied. Fails with the sentence
/// for the user.
Result<LauncherStatus> start_gateway(GatewayState& state,
                                     const Environment& env = system_environment(),
                                     Clock& clock = system_clock(),
                                     const GatewaySpawner& spawner = spawn);

/// Ends the recorded child with end_child (or, with none recorded, a gateway that answers, through
/// pkill by command line, then waits up to kStopGrace for it to stop answering), pauses 300 ms and
/// reports. Holds the lock for its whole run; fails only on a poisoned lock.
Result<LauncherStatus> stop_gateway(GatewayState& state,
                                    const Environment& env = system_environment(),
                                    Clock& clock = system_clock());

}  // namespace kova

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/clock.h"
#include "runtime/platform.h"
#include "runtime/result.h"

namespace kova {

/// Which processes hold a socket listening on the port; the product uses port_listener_pids.
using PortListenerLookup = std::function<std::vector<pid_t>(std::uint16_t port)>;

/// How patiently the port's holder is heard before anything is done about it: `probes` health
/// probes (more than one), each allowed `probe_limit` of real time, `pause` apart on the clock. A
/// gateway saving its state, or on a busy machine, answers in a second or two.
struct Patience {
  std::chrono::milliseconds probe_limit{3000};
  int probes = 2;
  std::chrono::milliseconds pause{500};
};

/// What the port turned out to hold.
enum class PortState {
  kFree,           // nothing holds it (any more): a gateway may start
  kGatewayOnline,  // a gateway that answers /health with 2xx, slowly: leave it be
};

/// Whether a gateway could not bind 127.0.0.1 at the port now: a bind there, with the address
/// reuse that servers ask for, is refused as in use.
bool port_taken(std::uint16_t port);

/// Readies the gateway's port for a new gateway, after the quick /health probe went unanswered.
/// The holders are held (HeldProcess) the moment they are found, and heard with `patience`: any
/// HTTP answer means the holder is alive and is never ended (2xx: kGatewayOnline; otherwise the
/// sentence naming the port, the program and its id). Only a holder that gave no answer at all
/// (or is stopped) and runs a kova gateway by its arguments (or leads, or sits in the group of, one
/// that does) is stuck: it and its group get SIGTERM and SIGCONT and up to kStopGrace on `clock`
/// to let go of the port, never SIGKILL, as it is not our child. Still held after that: a sentence
/// naming the program and id and saying how to end it. Any other holder is the user's to close.
Result<PortState> free_gateway_port(Clock& clock,
                                    const PortListenerLookup& listeners = port_listener_pids,
                                    const Patience& patience = {});

}  // namespace kova

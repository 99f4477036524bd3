#pragma once

#include <chrono>
#include <cstdint>

#include "runtime/base/clock.h"
#include "runtime/base/result.h"
#include "runtime/gateway/gateway_finder.h"
#include "runtime/process/platform.h"

namespace kova {

/// How patiently the port's holder is heard before anything is done about it: `probes` health
/// probes, each allowed `probe_limit`, `pause` apart on the clock. Counted in probes, not in
/// time: a gateway saving its state, or on a busy machine, answers in a second or two, and each
/// probe gets its whole limit.
struct ProbeSchedule {
  std::chrono::milliseconds probe_limit{3000};
  int probes = 2;
  std::chrono::milliseconds pause{500};
};

/// What the port turned out to hold.
enum class PortState {
  kFree,           // nothing holds it (any more): a gateway may start
  kGatewayOnline,  // something that answers the status probe now, as the quick probe missed it
};

/// Whether a gateway could not bind 127.0.0.1 at the port now: a bind there, with the address
/// reuse that servers ask for, is refused as in use.
bool port_taken(std::uint16_t port);

/// Readies the gateway's port for a new gateway, after the quick /health probe went unanswered.
/// The holders are found and held (find_port_holders), then heard with `schedule`. A 2xx answer
/// is taken as the status probe would take it: kGatewayOnline if that probe hears it now, so that
/// Start and the next status poll agree. Any other answer, or a 2xx too slow for that probe,
/// means the holder is alive and is never ended: a Kova gateway is named as answering but not
/// ready. Only a Kova gateway that gave no answer at all (or is stopped) is stuck: it is asked to
/// end as end_outside_gateways does, never killed, as it is not our child. Still held after that:
/// a sentence naming the program and id and saying how to end it. Any other holder is the user's
/// to close.
Result<PortState> free_gateway_port(Clock& clock,
                                    const PortListenerLookup& listeners = port_listener_pids,
                                    const ProbeSchedule& schedule = {});

}  // namespace kova

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/clock.h"
#include "runtime/platform.h"
#include "runtime/result.h"

namespace kova {

/// Which processes hold a socket listening on the port; the product uses port_listener_pids.
using PortListenerLookup = std::function<std::vector<pid_t>(std::uint16_t port)>;

/// Whether a gateway could not bind 127.0.0.1 at the port now: a bind there, with the address
/// reuse that servers ask for, is refused as in use.
bool port_taken(std::uint16_t port);

/// Readies the gateway's port for a new gateway, after /health went unanswered. Nothing happens
/// when the port is free. A gateway of ours holding it (its command line, or that of its process
/// group's leader, matches the patterns Stop uses for a gateway started outside) is ended:
/// SIGTERM and SIGCONT to it and its group, up to kStopGrace on `clock` for the port to come free
/// and the group to empty, then SIGKILL and at most kKillWait more. Any other holder is the
/// user's to close: the answer is the sentence naming the port and, when it can be seen, the
/// program.
Result<void> free_gateway_port(Clock& clock, const PortListenerLookup& listeners = port_listener_pids);

}  // namespace kova

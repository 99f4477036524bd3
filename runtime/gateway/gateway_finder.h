#pragma once
// What is a Kova gateway, judged the same way wherever the launcher acts on one (Start, Stop,
// the update): by a process's whole arguments, and for the port's holder by what it answers.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/process/held_process.h"

namespace kova {

/// Which processes hold a socket listening on the port; the product uses port_listener_pids.
using PortListenerLookup = std::function<std::vector<pid_t>(std::uint16_t port)>;

/// Whether the arguments are those of a Kova gateway: `kova gateway run…` (argv[0]'s base name
/// `kova`), a Python interpreter running a `kova` script with `gateway run…` (as uv's entry points
/// do), or `python -m kova.cli.main gateway run…`. Only whole arguments count, never text found
/// inside one.
bool is_kova_gateway(const std::vector<std::string>& arguments);

/// A process found listening on the gateway's port, held from the moment it was found and only
/// then read, so that whatever later takes its id is never mistaken for it.
struct PortHolder {
  HeldProcess process;
  std::string name;
  /// It runs a Kova gateway by its arguments.
  bool gateway = false;
  /// The leader of its process group, when that runs a Kova gateway (the holder is a worker the
  /// gateway forked) and the group is not the launcher's.
  std::optional<HeldProcess> gateway_group;

  /// A Kova gateway, or a worker in a Kova gateway's group.
  bool kova_gateway() const { return gateway || gateway_group.has_value(); }
  /// How every sentence names it: "kova, PID 123".
  std::string named() const;
};

/// The processes that `listeners` names for the gateway's port, each held, then read. A process
/// already gone is left out; another user's is not seen.
std::vector<PortHolder> find_port_holders(const PortListenerLookup& listeners);

/// Only the holders that are Kova gateways.
std::vector<PortHolder> kova_gateways_among(std::vector<PortHolder> holders);

/// Asks Kova gateways that we did not start to end: each holder, and the group of a gateway that
/// leads its group, gets SIGTERM and SIGCONT, then up to kStopGrace on `clock` for all of them
/// to end and the port to come free. Never SIGKILL: they are not our children. Nothing else is
/// signalled. Returns whether they have gone.
bool end_outside_gateways(std::vector<PortHolder>& gateways, Clock& clock);

}  // namespace kova

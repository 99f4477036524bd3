#include "runtime/gateway/gateway_port.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "runtime/base/components.h"
#include "runtime/gateway/health_probe.h"

namespace kova {
namespace {

const std::string& port_text() {
  static const std::string text = std::to_string(components::kGatewayPort);
  return text;
}

std::string in_use_sentence(const PortHolder* holder) {
  if (!holder || holder->name.empty()) {
    return "Port " + port_text() + " is in use by another program. Close it and try Start again.";
  }
  return "Port " + port_text() + " is in use by another program (" + holder->named() +
         "). Close it and try Start again.";
}

std::string not_ready_sentence(const PortHolder& holder) {
  return "Port " + port_text() + " is held by a Kova gateway that answers but is not ready (" +
         holder.named() + "). Wait for it or end it, then try Start again.";
}

std::string stuck_sentence(const PortHolder& holder) {
  const std::string pid = std::to_string(holder.process.pid());
  return "Port " + port_text() + " is held by a Kova gateway that does not respond (" +
         holder.named() + "). End it with kill -9 " + pid + " and try Start again.";
}

// Any complete HTTP answer, probe by probe: each probe gets its whole limit of real time however
// long the one before took. The port coming free ends the probing as well.
std::optional<long> holder_answer(Clock& clock, const ProbeSchedule& schedule) {
  for (int probe = 0; probe < std::max(schedule.probes, 1); ++probe) {
    if (probe > 0) clock.sleep_for(schedule.pause);
    if (!port_taken(components::kGatewayPort)) return std::nullopt;
    if (auto answer = health_answer(schedule.probe_limit)) return answer;
  }
  return std::nullopt;
}

}  // namespace

bool port_taken(std::uint16_t port) {
  // macOS has no SOCK_CLOEXEC; no child can inherit it anyway, as spawn passes only 0, 1 and 2.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool taken = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
               errno == EADDRINUSE;
  close(fd);
  return taken;
}

Result<PortState> free_gateway_port(Clock& clock, const PortListenerLookup& listeners,
                                    const ProbeSchedule& schedule) {
  if (!port_taken(components::kGatewayPort)) return PortState::kFree;
  std::vector<PortHolder> holders = find_port_holders(listeners);
  // A stopped process cannot answer: there is nothing to wait for.
  const bool all_stopped = !holders.empty() &&
                           std::all_of(holders.begin(), holders.end(),
                                       [](PortHolder& holder) { return holder.process.stopped(); });
  const std::optional<long> answer = all_stopped ? std::nullopt : holder_answer(clock, schedule);
  // Heard late only because it was busy when the hearing began: it is online now.
  if (answer && *answer >= 200 && *answer <= 299 && gateway_online()) {
    return PortState::kGatewayOnline;
  }
  if (!port_taken(components::kGatewayPort)) return PortState::kFree;
  // Held, but by nobody we may look at: another user's program.
  if (holders.empty()) return Error{in_use_sentence(nullptr)};
  for (const auto& holder : holders) {
    if (!holder.kova_gateway()) return Error{in_use_sentence(&holder)};
    // Alive: slow, degraded, or shutting down. Ending it could lose what it is saving.
    if (answer) return Error{not_ready_sentence(holder)};
  }
  if (end_outside_gateways(holders, clock) || !port_taken(components::kGatewayPort)) {
    return PortState::kFree;
  }
  return Error{stuck_sentence(holders.front())};
}

}  // namespace kova

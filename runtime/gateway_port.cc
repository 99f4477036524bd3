#include "runtime/gateway_port.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "runtime/components.h"
#include "runtime/health_probe.h"
#include "runtime/held_process.h"
#include "runtime/process_ending.h"

namespace kova {
namespace {

// One process found listening on the port, held from the moment it was found, with what it ran
// then: whatever later takes its id is never mistaken for it.
struct Holder {
  HeldProcess process;
  std::string name;
  bool gateway = false;
  // The leader of the holder's group, when that runs a kova gateway (a worker that a gateway
  // forked, as Python's multiprocessing does) and the group is not the launcher's.
  std::optional<HeldProcess> gateway_group;
};

std::optional<Holder> find_holder(pid_t pid) {
  auto held = HeldProcess::hold(pid);
  if (!held) return std::nullopt;
  Holder holder{std::move(*held), {}, false, {}};
  holder.name = holder.process.name();
  holder.gateway = is_kova_gateway(holder.process.arguments());
  pid_t group = getpgid(pid);
  if (group > 1 && group != getpgrp()) {
    auto leader = HeldProcess::hold(group);
    if (leader && is_kova_gateway(leader->arguments())) holder.gateway_group = std::move(leader);
  }
  return holder;
}

const std::string& port_text() {
  static const std::string text = std::to_string(components::kGatewayPort);
  return text;
}

std::string named(const Holder& holder) {
  return holder.name + ", PID " + std::to_string(holder.process.pid());
}

std::string in_use_sentence(const Holder* holder) {
  if (!holder || holder->name.empty()) {
    return "Port " + port_text() + " is in use by another program. Close it and try Start again.";
  }
  return "Port " + port_text() + " is in use by another program (" + named(*holder) +
         "). Close it and try Start again.";
}

std::string not_ready_sentence(const Holder& holder) {
  return "Port " + port_text() + " is held by a Kova gateway that answers but is not ready (" +
         named(holder) + "). Wait for it or end it, then try Start again.";
}

std::string stuck_sentence(const Holder& holder) {
  const std::string pid = std::to_string(holder.process.pid());
  return "Port " + port_text() + " is held by a Kova gateway that does not respond (" +
         named(holder) + "). End it with kill -9 " + pid + " and try Start again.";
}

// Any complete HTTP answer within the patience; the port coming free ends the wait as well.
std::optional<long> hear(Clock& clock, const Patience& patience) {
  std::optional<long> answer;
  const int pauses = std::max(patience.probes, 1) - 1;
  (void)poll_until(clock, patience.pause * pauses, patience.pause, [&] {
    answer = health_answer(patience.probe_limit);
    return answer.has_value() || !port_taken(components::kGatewayPort);
  });
  return answer;
}

// Gateways started outside the launcher that hold the port without a word. Not our children:
// they are asked to end, never killed. They have gone once the port is free and their gateways'
// groups are empty.
class StuckHolders : public EndingTarget {
 public:
  explicit StuckHolders(std::vector<Holder>& holders) : holders_(holders) {}
  void send(int signal_number) override {
    for (auto& holder : holders_) {
      if (holder.gateway_group) (void)holder.gateway_group->signal_group(signal_number);
      (void)holder.process.signal(signal_number);
    }
  }
  bool gone() override {
    if (port_taken(components::kGatewayPort)) return false;
    return std::none_of(holders_.begin(), holders_.end(), [](Holder& holder) {
      if (!holder.gateway_group) return false;
      auto live = group_has_live_members(holder.gateway_group->pid());
      return live.ok() && live.value();
    });
  }
  bool ours() const override { return false; }

 private:
  std::vector<Holder>& holders_;
};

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
                                    const Patience& patience) {
  if (!port_taken(components::kGatewayPort)) return PortState::kFree;
  std::vector<Holder> holders;
  for (pid_t pid : listeners(components::kGatewayPort)) {
    if (auto holder = find_holder(pid)) holders.push_back(std::move(*holder));
  }
  // A stopped process cannot answer: there is nothing to wait for.
  const bool all_stopped = !holders.empty() &&
                           std::all_of(holders.begin(), holders.end(),
                                       [](Holder& holder) { return holder.process.stopped(); });
  const std::optional<long> answer = all_stopped ? std::nullopt : hear(clock, patience);
  if (answer && *answer >= 200 && *answer <= 299) return PortState::kGatewayOnline;
  if (!port_taken(components::kGatewayPort)) return PortState::kFree;
  // Held, but by nobody we may look at: another user's program.
  if (holders.empty()) return Error{in_use_sentence(nullptr)};
  for (const auto& holder : holders) {
    bool gateway = holder.gateway || holder.gateway_group;
    if (!gateway) return Error{in_use_sentence(&holder)};
    // Alive: degraded, or shutting down. Ending it could lose what it is saving.
    if (answer) return Error{not_ready_sentence(holder)};
  }
  StuckHolders stuck(holders);
  if (signal_and_wait_until_gone(stuck, clock) || !port_taken(components::kGatewayPort)) {
    return PortState::kFree;
  }
  return Error{stuck_sentence(holders.front())};
}

}  // namespace kova

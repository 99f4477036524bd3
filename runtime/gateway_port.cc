#include "runtime/gateway_port.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "runtime/components.h"
#include "runtime/process.h"

namespace kova {
namespace {

constexpr std::chrono::milliseconds kPortPollInterval{50};

bool runs_a_gateway(pid_t pid) {
  const std::string line = process_command_line(pid);
  return std::any_of(components::kGatewayPatterns.begin(), components::kGatewayPatterns.end(),
                     [&](std::string_view pattern) { return line.find(pattern) != std::string::npos; });
}

// The group whose leader is a gateway: the holder's own, or the one its gateway started it in
// (a worker that another program runs, as Python's multiprocessing does). Never the launcher's.
pid_t gateway_group_of(pid_t pid) {
  pid_t group = getpgid(pid);
  if (group <= 1 || group == getpgrp() || !runs_a_gateway(group)) return 0;
  return group;
}

std::string in_use_sentence(pid_t holder) {
  const std::string port = std::to_string(components::kGatewayPort);
  const std::string name = holder > 0 ? process_name(holder) : std::string();
  if (name.empty()) return "Port " + port + " is in use by another program. Close it and try Start again.";
  return "Port " + port + " is in use by another program (" + name + ", PID " +
         std::to_string(holder) + "). Close it and try Start again.";
}

// A gateway left behind (by an earlier launcher, or from a terminal) that holds the port without
// answering: hung, or stopped. It is not our child, so there is no status to wait for; it has
// gone when the port is free and its group has nobody left.
class OutsideGateway {
 public:
  OutsideGateway(std::vector<pid_t> holders, std::vector<pid_t> groups)
      : holders_(std::move(holders)), groups_(std::move(groups)) {}

  void end(Clock& clock) {
    send(SIGTERM);
    send(SIGCONT);
    if (gone_within(clock, kStopGrace)) return;
    send(SIGKILL);
    (void)gone_within(clock, kKillWait);
  }

 private:
  void send(int signal_number) {
    for (pid_t group : groups_) ::kill(-group, signal_number);
    for (pid_t holder : holders_) ::kill(holder, signal_number);
  }
  bool gone() {
    if (port_taken(components::kGatewayPort)) return false;
    return std::none_of(groups_.begin(), groups_.end(), [](pid_t group) {
      auto live = group_has_live_members(group);
      return live.ok() && live.value();
    });
  }
  bool gone_within(Clock& clock, std::chrono::milliseconds limit) {
    const auto until = clock.now() + limit;
    for (;;) {
      if (gone()) return true;
      if (clock.now() >= until) return false;
      clock.sleep_for(kPortPollInterval);
    }
  }

  std::vector<pid_t> holders_;
  std::vector<pid_t> groups_;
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

Result<void> free_gateway_port(Clock& clock, const PortListenerLookup& listeners) {
  if (!port_taken(components::kGatewayPort)) return {};
  const std::vector<pid_t> holders = listeners(components::kGatewayPort);
  // Held, but by nobody we may look at: another user's program.
  if (holders.empty()) return Error{in_use_sentence(0)};
  std::vector<pid_t> groups;
  for (pid_t holder : holders) {
    pid_t group = gateway_group_of(holder);
    if (!group && !runs_a_gateway(holder)) return Error{in_use_sentence(holder)};
    if (group && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  OutsideGateway(holders, std::move(groups)).end(clock);
  return {};
}

}  // namespace kova

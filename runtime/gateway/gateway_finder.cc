/*
 * Turns the process ids listening on the gateway's port into held processes, judges by their
 * arguments which belong to a Kova gateway, and asks gateways to end. find_port_holders builds the
 * list, kova_gateways_among narrows it, and end_outside_gateways passes it to end_politely through
 * a target that sends the signals and tells when all have gone. The ending step does not judge
 * again: it signals every holder it is given, so the list must be narrowed or checked first.
 */
#include "runtime/gateway/gateway_finder.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "runtime/base/components.h"
#include "runtime/gateway/gateway_port.h"
#include "runtime/process/process_ending.h"

namespace kova {
namespace {

std::string_view base_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// python, python3, python3.12: what uv's entry-point scripts name on their first line.
bool is_python(std::string_view path) {
  std::string_view name = base_name(path);
  if (!name.starts_with("python")) return false;
  // Past the six letters only digits and dots may follow: "python3.12" leaves "3.12" and passes,
  // "python3-config" stops at the dash.
  return name.substr(6).find_first_not_of("0123456789.") == std::string_view::npos;
}

bool gateway_run_at(const std::vector<std::string>& arguments, size_t at) {
  return arguments.size() >= at + 2 && arguments[at] == "gateway" && arguments[at + 1] == "run";
}

// Gateways started outside the launcher. They have gone once each has ended, the port is free
// and the groups they lead are empty.
class OutsideGateways : public EndingTarget {
 public:
  explicit OutsideGateways(std::vector<PortHolder>& gateways) : gateways_(gateways) {}
  void send(int signal_number) override {
    for (auto& gateway : gateways_) {
      if (gateway.gateway_group) (void)gateway.gateway_group->signal_group(signal_number);
      (void)gateway.process.signal(signal_number);
    }
  }
  bool gone() override {
    if (port_taken(components::kGatewayPort)) return false;
    return std::all_of(gateways_.begin(), gateways_.end(), [](PortHolder& gateway) {
      if (!gateway.process.has_ended()) return false;
      if (!gateway.gateway_group) return true;
      auto live = group_has_live_members(gateway.gateway_group->pid());
      // A group that cannot be read counts as empty, leaving the port and the holder's own end to
      // decide.
      return !live.ok() || !live.value();
    });
  }
  bool ours() const override { return false; }

 private:
  std::vector<PortHolder>& gateways_;
};

}  // namespace

bool is_kova_gateway(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  if (base_name(arguments[0]) == "kova") return gateway_run_at(arguments, 1);
  if (!is_python(arguments[0]) || arguments.size() < 2) return false;
  if (arguments[1] == "-m") {
    return arguments.size() >= 3 && arguments[2] == "kova.cli.main" && gateway_run_at(arguments, 3);
  }
  return base_name(arguments[1]) == "kova" && gateway_run_at(arguments, 2);
}

std::string PortHolder::named() const { return name + ", PID " + std::to_string(process.pid()); }

std::vector<PortHolder> find_port_holders(const PortListenerLookup& listeners) {
  std::vector<PortHolder> holders;
  for (pid_t pid : listeners(components::kGatewayPort)) {
    auto held = HeldProcess::hold(pid);
    if (!held) continue;
    PortHolder holder{std::move(*held), {}, false, {}};
    holder.name = holder.process.name();
    holder.gateway = is_kova_gateway(holder.process.arguments());
    // The group is read by the id, so it counts only while the holder is still the one held.
    pid_t group = getpgid(pid);
    // A failed getpgid gives -1 and is dropped here; the launcher's own group is excluded because
    // signalling it would hit the launcher too.
    if (group > 1 && group != getpgrp() && !holder.process.has_ended()) {
      auto leader = HeldProcess::hold(group);
      if (leader && is_kova_gateway(leader->arguments())) holder.gateway_group = std::move(leader);
    }
    holders.push_back(std::move(holder));
  }
  return holders;
}

std::vector<PortHolder> kova_gateways_among(std::vector<PortHolder> holders) {
  std::erase_if(holders, [](const PortHolder& holder) { return !holder.kova_gateway(); });
  return holders;
}

bool end_outside_gateways(std::vector<PortHolder>& gateways, Clock& clock) {
  // With nothing to end, the port is not looked at, so true here does not mean it is free.
  if (gateways.empty()) return true;
  OutsideGateways target(gateways);
  return end_politely(target, clock);
}

}  // namespace kova

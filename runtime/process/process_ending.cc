#include "runtime/process/process_ending.h"

#include <signal.h>

#include <cstdio>
#include <string>

#include "runtime/process/platform.h"

namespace kova {
namespace {

using std::chrono::milliseconds;

// A group that cannot be listed counts as empty, so that the caller's bound still holds.
bool group_is_empty(pid_t group) {
  auto members = group_has_live_members(group);
  return !members.ok() || !members.value();
}

// A child of ours and, for a group leader, its whole group: it has gone once the child has ended
// and no live process is left in the group.
class OwnChild : public EndingTarget {
 public:
  explicit OwnChild(Child& child) : child_(child) {}
  void send(int signal_number) override { (void)child_.signal(signal_number); }
  bool gone() override {
    auto ended = child_.has_ended();
    if (!ended.ok() || !ended.value()) return false;
    if (!child_.group_leader() || child_.pid() <= 0) return true;
    return group_is_empty(child_.pid());
  }
  bool ours() const override { return true; }

 private:
  Child& child_;
};

class HeldGroup : public EndingTarget {
 public:
  explicit HeldGroup(HeldProcess& leader) : leader_(leader) {}
  void send(int signal_number) override { (void)leader_.signal_group(signal_number); }
  bool gone() override { return leader_.has_ended() && group_is_empty(leader_.pid()); }
  bool ours() const override { return true; }

 private:
  HeldProcess& leader_;
};

}  // namespace

bool end_politely(EndingTarget& target, Clock& clock, milliseconds grace, milliseconds kill_wait) {
  auto gone = [&target] { return target.gone(); };
  target.send(SIGTERM);
  target.send(SIGCONT);
  if (poll_until(clock, grace, kEndPollInterval, gone)) return true;
  if (!target.ours()) return false;
  target.send(SIGKILL);
  return poll_until(clock, kill_wait, kEndPollInterval, gone);
}

// The leader is never collected here. A group's id is its leader's process id, which the kernel
// hands to no other process while the leader (even as a zombie) or any member still holds it.
// Collected, with its last helper gone a moment later, the id would be free, and a SIGKILL still
// meant for the group could reach a stranger that made itself a group of that id. So the zombie
// leader stands guard until the group is empty, and only then does its owner collect it.
bool end_child_group_and_wait(Child& child, Clock& clock, milliseconds grace,
                              milliseconds kill_wait) {
  OwnChild target(child);
  (void)end_politely(target, clock, grace, kill_wait);
  auto ended = child.has_ended();
  if (!ended.ok() || !ended.value()) return false;
  // A helper stuck in the kernel past the kill wait, or one the group could not be listed for.
  (void)child.signal(SIGKILL);
  return true;
}

std::optional<ExitStatus> end_child_group_and_collect(Child& child, Clock& clock,
                                                      milliseconds grace) {
  if (!end_child_group_and_wait(child, clock, grace)) return std::nullopt;
  auto status = child.try_wait();
  if (!status.ok() || !status.value()) return std::nullopt;
  return *status.value();
}

bool end_held_group_and_wait(HeldProcess& leader, Clock& clock, milliseconds grace,
                             milliseconds kill_wait) {
  HeldGroup target(leader);
  return end_politely(target, clock, grace, kill_wait);
}

std::string end_group_politely_in_shell(milliseconds grace, milliseconds kill_wait) {
  const std::string alive = "kill -s 0 -- \"-$1\" 2>/dev/null";
  char pause[16];
  std::snprintf(pause, sizeof pause, "%.3f", static_cast<double>(kEndPollInterval.count()) / 1000);
  // Asked once more at the limit, as poll_until does.
  auto wait_up_to = [&](milliseconds limit) {
    return "n=0; while [ $n -lt " + std::to_string(limit / kEndPollInterval) + " ] && " + alive +
           "; do sleep " + pause + "; n=$((n+1)); done; ";
  };
  return "kill -s TERM -- \"-$1\" 2>/dev/null && kill -s CONT -- \"-$1\" 2>/dev/null; " +
         wait_up_to(grace) + alive + " && kill -s KILL -- \"-$1\" 2>/dev/null; " +
         wait_up_to(kill_wait) + ":";
}

}  // namespace kova

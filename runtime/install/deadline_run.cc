#include "runtime/install/deadline_run.h"

#include <utility>

#include "runtime/install/installs_in_flight.h"
#include "runtime/process/process_ending.h"

namespace kova {
namespace {

constexpr std::chrono::milliseconds kRunPollInterval{100};

}  // namespace

// Installers and uv run in a process group of their own, so that a run past its deadline can be
// ended with every helper it started. A group that is not the terminal's foreground one is
// stopped by SIGTTIN when it reads the terminal, so standard input is the null device rather than
// the launcher's: nothing they run asks a question. Their output is dropped there too, so it can
// neither fill a pipe the launcher would have to drain nor reach the user.
Command quiet_in_own_group(Command command) {
  command.in = command.out = command.err = Stream::kNull;
  command.own_process_group = true;
  return command;
}

Result<std::optional<ExitStatus>> run_with_deadline(Command command, const Environment& env,
                                                    Clock& clock, std::chrono::milliseconds limit,
                                                    const std::string& temp_file) {
  auto started = InstallInFlight::start(quiet_in_own_group(std::move(command)), env, clock,
                                        temp_file);
  if (!started) return Error{started.error()};
  // The launcher is on its way out: nothing was started, and the run ends unfinished.
  if (!*started) return std::optional<ExitStatus>();
  InstallInFlight& in_flight = **started;
  Child& child = in_flight.child();
  std::optional<std::string> poll_error;
  const bool ended = poll_until(clock, limit, kRunPollInterval, [&] {
    auto has_ended = child.has_ended();
    if (!has_ended.ok()) poll_error = has_ended.error();
    return !has_ended.ok() || has_ended.value();
  });
  if (!ended || poll_error) {
    (void)end_child_group_and_wait(child, clock);
    in_flight.finish();
    (void)child.try_wait();
    if (poll_error) return Error{*poll_error};
    return std::optional<ExitStatus>();
  }
  (void)child.kill();  // only what is left in the group: the program itself has ended
  in_flight.finish();
  auto status = child.wait();
  if (!status) return Error{status.error()};
  return std::optional<ExitStatus>(*status);
}

}  // namespace kova

/*
 * Runs the platform's handler command for an address with its streams on /dev/null and polls it
 * until it exits or the grace runs out. The polling lambda leaves its verdict in `answer`; if that
 * is still empty afterwards, the handler is running and counts as a success.
 */
#include <optional>

#include "runtime/process/platform.h"
#include "runtime/process/process.h"
#include "runtime/process/url_opener.h"

namespace kova {
namespace {

constexpr std::chrono::milliseconds kHandlerPollInterval{10};

std::string quoted_command_line(const Command& command) {
  std::string line = "\"" + command.program + "\"";
  for (const auto& arg : command.args) line += " \"" + arg + "\"";
  return line;
}

}  // namespace

Result<void> open_url(const std::string& url, const Environment& env,
                      std::chrono::milliseconds grace, Clock& clock) {
  Command command = handler_command(url);
  command.in = command.out = command.err = Stream::kNull;
  auto child = spawn(command, env);
  if (!child) return Error{child.error()};
  std::optional<Result<void>> answer;
  (void)poll_until(clock, grace, kHandlerPollInterval, [&] {
    // Two layers: the Result fails when the poll itself fails, and the optional inside is empty
    // while the handler runs, which sets no answer.
    auto ended = child->try_wait();
    // A failed poll tells nothing about the handler; it was started, which is all we can know.
    if (!ended || (*ended && ended.value()->success())) {
      answer = Result<void>();
    } else if (*ended) {
      answer = Error{"Launcher " + quoted_command_line(command) + " failed with " +
                     ended.value()->text()};
    }
    return answer.has_value();
  });
  if (answer) return *answer;
  // Dropping the handle here would leave a zombie once the handler exits.
  reap_in_background(std::move(*child));
  return {};
}

}  // namespace kova

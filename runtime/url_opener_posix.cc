/*
 * Starts the handler command for an address and polls it in a loop of its own against a
 * steady-clock deadline. An exit within the grace decides the result by its status, and a handler
 * that outlasts the grace is passed to a background thread and reported as success.
 */
#include <thread>

#include "runtime/platform.h"
#include "runtime/process.h"
#include "runtime/url_opener.h"

namespace kova {
namespace {

std::string quoted_command_line(const Command& command) {
  std::string line = "\"" + command.program + "\"";
  for (const auto& arg : command.args) line += " \"" + arg + "\"";
  return line;
}

}  // namespace

Result<void> open_url(const std::string& url, const Environment& env,
                      std::chrono::milliseconds grace) {
  Command command = handler_command(url);
  command.in = command.out = command.err = Stream::kNull;
  auto child = spawn(command, env);
  if (!child) return Error{child.error()};
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (;;) {
    auto ended = child->try_wait();
    // A failed poll tells nothing about the handler; it was started, which is all we can know.
    if (!ended) return {};
    if (auto status = *ended) {
      if (status->success()) return {};
      return Error{"Launcher " + quoted_command_line(command) + " failed with " + status->text()};
    }
    // Tested after the poll, so a grace of zero still polls once; the wait can overrun by about
    // one sleep.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reap_in_background(std::move(*child));
  return {};
}

}  // namespace kova

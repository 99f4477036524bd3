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

Result<void> open_url(const std::string& url, const Environment& env) {
  Command command = handler_command(url);
  command.in = command.out = command.err = Stream::kNull;
  auto status = run(command, env);
  if (!status) return Error{status.error()};
  if (!status->success()) {
    return Error{"Launcher " + quoted_command_line(command) + " failed with " + status->text()};
  }
  return {};
}

}  // namespace kova

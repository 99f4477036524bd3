#include "runtime/process.h"
#include "runtime/url_opener.h"

namespace kova {
namespace {

#if defined(__APPLE__)
Command handler_command(const std::string& url) { return {"/usr/bin/open", {"--", url}}; }
#else
// xdg-open takes no "--": it accepts exactly one address.
Command handler_command(const std::string& url) { return {"xdg-open", {url}}; }
#endif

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

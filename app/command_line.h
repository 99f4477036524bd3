#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kova {

/// What the command line asks the launcher to run with.
struct LaunchOptions {
  /// --automation: lets WebKitWebDriver drive the window.
  bool automation = false;
  /// --desk=NAME: the desk to open once the launcher runs, "terminal" (also given as "trade")
  /// or "control", exactly the names open_desk takes.
  std::optional<std::string> desk;
  /// --update: update kova through uv (stopping the gateway and starting it again) once the
  /// launcher runs.
  bool update = false;
};

/// A command line that is answered without running the launcher: the text to print (on
/// standard output for status 0, on standard error otherwise) and the exit status.
struct CommandLineExit {
  int status = 0;
  std::string text;
};

/// Reads argv: --version and --help answer with status 0, an unknown option or desk with one
/// line naming it and status 2. `extra_prefixes` are options of a test build that reads them
/// itself (such as "--scenario="): accepted and ignored here.
std::variant<LaunchOptions, CommandLineExit> parse_command_line(
    int argc, const char* const* argv, std::span<const std::string_view> extra_prefixes = {});

/// Refuses a display option that names no display (--display= or --display ""), with one line
/// and status 2; nothing for any other command line. It must read argv before the toolkit takes
/// its options: the toolkit would take an empty name for the default display, and hand the web
/// process, which reads the name from the environment, none at all.
std::optional<CommandLineExit> refuse_empty_display(int argc, const char* const* argv);

}  // namespace kova

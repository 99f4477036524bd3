#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/access_policy.h"
#include "app/assets.h"
#include "app/bridge.h"
#include "app/shell.h"

namespace kova {

/// What one launcher executable is built from besides this library.
struct LauncherBuild {
  std::span<const EmbeddedFile> assets = page_assets();
  std::span<const std::span<const unsigned char>> icons_png = window_icons_png();
  /// The policy the page is served with (see ShellOptions::content_policy).
  std::string_view content_policy = kPageContentPolicy;
  /// Lets a test build put commands of its own in front of the dispatcher; the real build
  /// leaves it empty.
  std::function<Bridge::Handler(Bridge::Handler)> wrap_handler;
  /// Options that a test build reads itself, by prefix (e.g. "--scenario="); the command line
  /// accepts them besides its own.
  std::vector<std::string_view> extra_option_prefixes;
  /// The window shell to run in; null runs in this platform's own.
  Shell* shell = nullptr;
  /// Runs as an instance of its own, as --automation does, even where a launcher already runs
  /// in the session: the start found that one not answering.
  bool alone = false;
  /// The token this start was launched with (see ShellOptions::start_token).
  std::string start_token;
};

/// Reads the command line, then builds the application and runs its window. --version and
/// --help print and return 0, bad usage (an empty --display among it) prints one line and
/// returns 2, all before any display is opened. After a normal quit it ends the installs in
/// flight (end_installs_in_flight), then the process with status 0, and does not return: a
/// command still running on the worker is abandoned, not waited for. A quit brought by SIGTERM,
/// SIGHUP, SIGINT or SIGQUIT ends the same way and then by that signal; the display lost ends
/// the same way with status 1. Returns 101 after a start-up failure, reported in one line on
/// standard error.
int run(int argc, char** argv, const LauncherBuild& build = {});

}  // namespace kova

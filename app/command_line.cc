/*
 * Turns argv into launch options, or into a text and exit status for the caller to act on; nothing
 * is printed here. Both scans skip argv[0] and return at the first argument that settles the
 * outcome. They need argv at different moments: refuse_empty_display while the display option is
 * still in it, parse_command_line once the toolkit's options are out, since it refuses those as
 * unknown.
 */
#include "app/command_line.h"

#include "build_config.h"

namespace kova {
namespace {

constexpr std::string_view kDeskPrefix = "--desk=";

std::string usage() {
  return "Usage: " KOVA_PACKAGE_NAME " [OPTION...]\n"
         "Starts the " KOVA_PRODUCT_NAME " launcher window.\n"
         "\n"
         "  --desk=terminal  open the trading desk (also --desk=trade)\n"
         "  --desk=control   open the control desk\n"
         "  --update         update kova through uv: stop the gateway, upgrade, start it again\n"
         "  --automation     let WebKitWebDriver drive the window\n"
         "  --version        print the version and exit\n"
         "  --help           print this help and exit\n"
         "\n"
         "On Linux, GTK's own options are accepted too, such as --display=DISPLAY,\n"
         "--class=CLASS and --name=NAME.\n";
}

// 2 is the usual status for bad usage; the hint goes on the same line so that a script's log
// keeps the two together.
CommandLineExit bad_usage(const std::string& what) {
  return {2, KOVA_PACKAGE_NAME ": " + what + "; try '" KOVA_PACKAGE_NAME " --help'\n"};
}

// Reduces the alias "trade" to "terminal", so later code meets two names only; matching is
// case-sensitive.
std::optional<std::string> desk_named(std::string_view name) {
  if (name == "terminal" || name == "trade") return "terminal";
  if (name == "control") return "control";
  return std::nullopt;
}

}  // namespace

std::optional<CommandLineExit> refuse_empty_display(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    // A --display that ends the command line has no value and counts as empty too; testing i + 1
    // first keeps the read inside argv.
    const bool empty =
        arg == "--display=" || (arg == "--display" && (i + 1 == argc || !*argv[i + 1]));
    if (empty) return bad_usage("--display needs the name of a display, such as :0");
    // In "--display -- --display=", the first "--" is a value and must not end the scan, so the
    // empty option after it is still caught.
    if (arg == "--display") ++i;  // its value, whatever it looks like
  }
  return std::nullopt;
}

std::variant<LaunchOptions, CommandLineExit> parse_command_line(
    int argc, const char* const* argv, std::span<const std::string_view> extra_prefixes) {
  LaunchOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Order decides: "--version --bogus" prints the version with status 0, while "--bogus
    // --version" is refused with status 2.
    if (arg == "--version") return CommandLineExit{0, KOVA_PACKAGE_NAME " " KOVA_VERSION "\n"};
    if (arg == "--help") return CommandLineExit{0, usage()};
    if (arg == "--automation") {
      options.automation = true;
      continue;
    }
    if (arg == "--update") {
      options.update = true;
      continue;
    }
    if (arg.starts_with(kDeskPrefix)) {
      const std::string_view name = arg.substr(kDeskPrefix.size());
      // The last of several --desk options wins; "--desk=" yields an empty name, which is refused
      // like any unknown one.
      options.desk = desk_named(name);
      if (!options.desk) {
        return bad_usage("unknown desk '" + std::string(name) +
                         "' (the desks are terminal and control)");
      }
      continue;
    }
    bool extra = false;
    for (std::string_view prefix : extra_prefixes) extra = extra || arg.starts_with(prefix);
    if (!extra) {
      const char* kind = arg.starts_with("-") ? "unknown option" : "unexpected argument";
      return bad_usage(std::string(kind) + " '" + std::string(arg) + "'");
    }
  }
  return options;
}

}  // namespace kova

/*
 * Runs argument lists through the launcher's command line reading, with no window or process
 * started, and compares what comes back. One call to parse_command_line gives a variant: options
 * to launch with, or an exit status and text to answer with. The tests go through the local parse
 * helper, which builds the argument array the way main would receive it. The check for an empty
 * display name is a separate function with its own table, and is called directly.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "build_config.h"

namespace kova {
namespace {

// One row holds one of two expectations, and status picks which: when it is set, only status and
// text are compared; when it is not, only automation, desk and update are. A row that sets fields
// of both kinds would have some of them silently ignored.
struct Case {
  std::vector<const char*> args;  // after the program's name
  // Either what the launcher runs with...
  bool automation = false;
  // Unset means that no desk was named. The value is the desk after its alias is resolved, so
  // --desk=trade expects terminal.
  std::optional<std::string> desk;
  bool update = false;
  // ...or, when `status` is set, how the command line is answered.
  std::optional<int> status;
  std::string text;
};

// Prepends the program's name and ends the array with a null pointer, as main's argv has it. The
// count leaves that null out: for {"--update"} the array has three entries and argc is 2.
std::variant<LaunchOptions, CommandLineExit> parse(const std::vector<const char*>& args,
                                                   std::span<const std::string_view> extra = {}) {
  std::vector<const char*> argv{"dizi-zizeruva"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(argv.size() - 1), argv.data(), extra);
}

// Labels the failing row in a trace. Each argument gets a space before it, so an empty argument
// still shows as a trailing space.
std::string describe(const std::vector<const char*>& args) {
  std::string line;
  for (const char* arg : args) line += std::string(" ") + arg;
  return line.empty() ? "(no arguments)" : line;
}

// The package's name and version, from the build's one definition.
const std::string kVersionLine = KOVA_PACKAGE_NAME " " KOVA_VERSION "\n";

// Pins three rules: a later --desk replaces an earlier one, names match case and all, and a flag
// that takes no value is unknown once it has one. An unknown option or a stray argument answers
// with status 2, while --version answers with 0.
TEST(CommandLine, TableOfCases) {
  // A std::string rather than a literal, so that the rows can append it to their literals with +.
  const std::string hint = "; try 'dizi-zizeruva --help'\n";
  const Case cases[] = {
      {.args = {}},
      {.args = {"--automation"}, .automation = true},
      {.args = {"--desk=terminal"}, .desk = "terminal"},
      {.args = {"--desk=trade"}, .desk = "terminal"},
      {.args = {"--desk=control"}, .desk = "control"},
      {.args = {"--automation", "--desk=control"}, .automation = true, .desk = "control"},
      {.args = {"--desk=terminal", "--desk=control"}, .desk = "control"},
      {.args = {"--update"}, .update = true},
      {.args = {"--update", "--desk=control"}, .desk = "control", .update = true},
      {.args = {"--version"}, .status = 0, .text = kVersionLine},
      // The first option that answers decides, wherever it stands.
      {.args = {"--automation", "--version", "--bogus"}, .status = 0,
       .text = kVersionLine},
      {.args = {"--bogus", "--version"}, .status = 2, .text = "dizi-zizeruva: unknown option '--bogus'" + hint},
      {.args = {"--Version"}, .status = 2, .text = "dizi-zizeruva: unknown option '--Version'" + hint},
      {.args = {"-v"}, .status = 2, .text = "dizi-zizeruva: unknown option '-v'" + hint},
      {.args = {"--automation=yes"}, .status = 2,
       .text = "dizi-zizeruva: unknown option '--automation=yes'" + hint},
      {.args = {"--desk"}, .status = 2, .text = "dizi-zizeruva: unknown option '--desk'" + hint},
      {.args = {"--update=now"}, .status = 2,
       .text = "dizi-zizeruva: unknown option '--update=now'" + hint},
      {.args = {"--scenario=bridge"}, .status = 2,
       .text = "dizi-zizeruva: unknown option '--scenario=bridge'" + hint},
      {.args = {"index.html"}, .status = 2,
       .text = "dizi-zizeruva: unexpected argument 'index.html'" + hint},
      {.args = {"--desk=Control"}, .status = 2,
       .text = "dizi-zizeruva: unknown desk 'Control' (the desks are terminal and control)" + hint},
      {.args = {"--desk="}, .status = 2,
       .text = "dizi-zizeruva: unknown desk '' (the desks are terminal and control)" + hint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.args));
    auto parsed = parse(c.args);
    // The choice rests on status being set and not on its value, since 0 is a real expectation for
    // --version.
    if (c.status) {
      const auto* answered = std::get_if<CommandLineExit>(&parsed);
      ASSERT_NE(answered, nullptr);
      EXPECT_EQ(answered->status, *c.status);
      EXPECT_EQ(answered->text, c.text);
    } else {
      const auto* options = std::get_if<LaunchOptions>(&parsed);
      // The message is evaluated only when the assertion fails. The variant then holds the other
      // alternative, so std::get cannot throw here and the unexpected answer is printed.
      ASSERT_NE(options, nullptr) << std::get<CommandLineExit>(parsed).text;
      EXPECT_EQ(options->automation, c.automation);
      EXPECT_EQ(options->desk, c.desk);
      EXPECT_EQ(options->update, c.update);
    }
  }
}

// Read before the toolkit takes its options: an empty display name is refused, any other left
// to the toolkit.
TEST(CommandLine, AnEmptyDisplayIsRefused) {
  const std::string refused =
      "dizi-zizeruva: --display needs the name of a display, such as :0; try 'dizi-zizeruva "
      "--help'\n";
  const struct {
    std::vector<const char*> args;
    bool refused;
  } cases[] = {
      {{"--display="}, true},
      {{"--display", ""}, true},
      {{"--automation", "--display"}, true},
      {{"--display=:0"}, false},
      {{"--display", ":0"}, false},
      // A value, however it looks, is not an option.
      {{"--display", "--display="}, false},
      {{"--", "--display="}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.args));
    std::vector<const char*> argv{"dizi-zizeruva"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Unlike in parse, no null pointer ends this array, so the callee has to stay within argc. In
    // the row ending in --display, argc is 3 and the option is the last entry: its missing value
    // must be noticed from the count.
    auto answer = refuse_empty_display(static_cast<int>(argv.size()), argv.data());
    // Stops at a mismatch. Past this point an answer is present exactly in the rows marked
    // refused, and its text is compared with the string named refused, not with the row's flag.
    ASSERT_EQ(answer.has_value(), c.refused);
    if (answer) {
      EXPECT_EQ(answer->status, 2);
      EXPECT_EQ(answer->text, refused);
    }
  }
}

TEST(CommandLine, HelpListsEveryOptionOnALineOfItsOwn) {
  auto parsed = parse({"--help"});
  const auto* answered = std::get_if<CommandLineExit>(&parsed);
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(answered->status, 0);
  EXPECT_TRUE(answered->text.starts_with("Usage: dizi-zizeruva [OPTION...]\n")) << answered->text;
  // The newline and two spaces in front tie each option to the start of its own line, and the
  // space behind it ends the name. A mention of --update inside another option's description would
  // not match.
  for (const char* option : {"\n  --desk=terminal ", "\n  --desk=control ", "\n  --update ",
                             "\n  --automation ", "\n  --version ", "\n  --help "}) {
    EXPECT_NE(answered->text.find(option), std::string::npos) << option;
  }
}

// The table above shows --scenario=bridge refused when no extra prefixes are passed. Here the same
// kind of option is let through, and --automation after it still takes effect.
TEST(CommandLine, ATestBuildsOwnOptionsPassByTheirPrefix) {
  const std::string_view extra[] = {"--scenario="};
  auto parsed = parse({"--scenario=quiet", "--automation"}, extra);
  const auto* options = std::get_if<LaunchOptions>(&parsed);
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->automation);
  // Only what starts with the prefix.
  parsed = parse({"--scenario"}, extra);
  // The assignment above replaced the variant's content, so the options pointer taken from the
  // first result must not be used from here on.
  ASSERT_TRUE(std::holds_alternative<CommandLineExit>(parsed));
  EXPECT_EQ(std::get<CommandLineExit>(parsed).status, 2);
}

}  // namespace
}  // namespace kova

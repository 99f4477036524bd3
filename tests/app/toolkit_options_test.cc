#include "app/gtk/toolkit_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kova::gtk {
namespace {

// What gtk_parse_args of Debian's GTK 3 leaves of each command line, as it was seen to (a GTK
// built with debugging would take its --gtk-debug and --gdk-debug options too).
TEST(ToolkitOptionsTest, TakesOutWhatGtkTakesOut) {
  struct Case {
    std::vector<std::string> args;  // after the program's name
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {{"--display=:3", "--class", "Other", "--name=other", "--version"}, {"--version"}},
      {{"--gtk-module", "m", "--g-fatal-warnings", "--desk=control"}, {"--desk=control"}},
      // The last one of an option given twice wins, for GTK; neither is ours.
      {{"--display=:3", "--display=:4"}, {}},
      // Ours, GLib's help and what only a debugging GTK knows stay.
      {{"--help", "-h", "--gtk-debug=misc", "--sync", "--automation"},
       {"--help", "-h", "--gtk-debug=misc", "--sync", "--automation"}},
      // "--" ends GTK's options and stays.
      {{"--class=A", "--", "--display=:7"}, {"--", "--display=:7"}},
      // An option without its value: GTK warns and takes nothing at all.
      {{"--class=A", "--display"}, {"--class=A", "--display"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv{const_cast<char*>("dizi-zizeruva")};
    for (const auto& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    const std::vector<char*> before = argv;
    auto kept = without_toolkit_options(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> left;
    for (size_t i = 1; i < kept.size(); ++i) left.emplace_back(kept[i]);
    ASSERT_FALSE(kept.empty());
    EXPECT_STREQ(kept[0], "dizi-zizeruva");
    EXPECT_EQ(left, c.left) << testing::PrintToString(c.args);
    EXPECT_EQ(argv, before) << "argv itself changed";
  }
}

}  // namespace
}  // namespace kova::gtk

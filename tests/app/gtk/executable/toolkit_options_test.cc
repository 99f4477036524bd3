#include "app/gtk/executable/toolkit_options.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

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
    std::optional<std::string> display;
    auto kept = without_toolkit_options(static_cast<int>(argv.size()), argv.data(), &display);
    std::vector<std::string> left;
    for (size_t i = 1; i < kept.size(); ++i) left.emplace_back(kept[i]);
    ASSERT_FALSE(kept.empty());
    EXPECT_STREQ(kept[0], "dizi-zizeruva");
    EXPECT_EQ(left, c.left) << ::testing::PrintToString(c.args);
    EXPECT_EQ(argv, before) << "argv itself changed";
    // What GTK opens: the last --display, none where GTK takes nothing.
    std::optional<std::string> named;
    for (const auto& arg : c.args) {
      if (arg == "--") break;
      if (arg.starts_with("--display=")) named = arg.substr(10);
    }
    if (c.left.size() == c.args.size()) named.reset();
    EXPECT_EQ(display, named) << ::testing::PrintToString(c.args);
  }
}

// The variable the children find the named display in is decided before GTK opens it, as GDK 3
// picks its backend: a name is Wayland's where that socket is there, X11's with a colon.
TEST(ToolkitOptionsTest, DisplayVariableFollowsTheBackendGdkPicks) {
  kova::testing::TempDir runtime;
  const std::string socket_path = runtime / "wayland-7";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  kova::testing::write_file(runtime / "wayland-file", "");
  struct Case {
    std::string name;
    std::optional<std::string> backends, wayland_socket, runtime_dir;
    std::string variable;
  };
  const std::string dir = runtime.path();
  const Case cases[] = {
      {"wayland-7", {}, {}, dir, "WAYLAND_DISPLAY"},
      {socket_path, {}, {}, dir, "WAYLAND_DISPLAY"},
      {":3", {}, {}, dir, "DISPLAY"},
      {"host:3.0", {}, {}, dir, "DISPLAY"},
      // No socket by that name, or none at all, or no runtime folder: never Wayland's.
      {"wayland-8", {}, {}, dir, "DISPLAY"},
      {"wayland-file", {}, {}, dir, "DISPLAY"},
      {"wayland-7", {}, {}, {}, "DISPLAY"},
      // The backends asked for, in their order.
      {"wayland-7", "x11", {}, dir, "DISPLAY"},
      {"wayland-7", "x11,wayland", {}, dir, "WAYLAND_DISPLAY"},
      {":3", "wayland,x11", {}, dir, "DISPLAY"},
      {":3", "broadway,*", {}, dir, "DISPLAY"},
      // An inherited Wayland connection is used whatever the name.
      {":3", {}, "5", dir, "WAYLAND_DISPLAY"},
      {":3", "x11", "5", dir, "DISPLAY"},
  };
  for (const auto& c : cases) {
    const std::pair<const char*, const std::optional<std::string>*> variables[] = {
        {"GDK_BACKEND", &c.backends},
        {"WAYLAND_SOCKET", &c.wayland_socket},
        {"XDG_RUNTIME_DIR", &c.runtime_dir}};
    for (const auto& [name, value] : variables) {
      if (*value) {
        setenv(name, (*value)->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(display_variable_for(c.name), c.variable)
        << c.name << " GDK_BACKEND=" << c.backends.value_or("") << " WAYLAND_SOCKET="
        << c.wayland_socket.value_or("") << " XDG_RUNTIME_DIR=" << c.runtime_dir.value_or("");
  }
  close(listener);
}

}  // namespace
}  // namespace kova::gtk

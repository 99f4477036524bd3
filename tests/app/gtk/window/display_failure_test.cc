/*
 * Feeds made-up environments and an optional display name to display_failure and compares the
 * whole sentence it gives. No display is opened, and the process's own variables play no part.
 */
#include "app/gtk/window/display_failure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kova::gtk {
namespace {

// The start-up error names the display the backend tried, not whichever variable happens to be
// set: GDK_BACKEND=wayland with DISPLAY set failed on Wayland, not on X11.
TEST(DisplayFailure, NamesWhatGdkTried) {
  struct Case {
    std::vector<std::string> env;
    std::optional<std::string> option;
    std::string text;
  };
  // An empty variable counts as unset. Without GDK_BACKEND, Wayland is named before X11; with it,
  // its order holds and the setting is appended. Wayland alone with no name falls back to
  // wayland-0, whereas X11 has no such default. In the last row the option :7 displaces
  // DISPLAY=:5, and no backend is named.
  const Case cases[] = {
      {{}, {}, "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {{"DISPLAY=", "WAYLAND_DISPLAY="}, {},
       "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {{"DISPLAY=:5"}, {}, "cannot open the X11 display :5"},
      {{"WAYLAND_DISPLAY=wayland-3"}, {}, "cannot open the Wayland display wayland-3"},
      {{"DISPLAY=:5", "WAYLAND_DISPLAY=wayland-3"}, {},
       "cannot open the Wayland display wayland-3 or the X11 display :5"},
      {{"DISPLAY=:5", "GDK_BACKEND=wayland"}, {},
       "cannot open the Wayland display wayland-0 (GDK_BACKEND=wayland)"},
      {{"WAYLAND_DISPLAY=wayland-3", "GDK_BACKEND=x11"}, {},
       "cannot open an X11 display (DISPLAY is not set) (GDK_BACKEND=x11)"},
      {{"DISPLAY=:5", "WAYLAND_DISPLAY=wayland-3", "GDK_BACKEND=x11,wayland"}, {},
       "cannot open the X11 display :5 or the Wayland display wayland-3 (GDK_BACKEND=x11,wayland)"},
      {{"GDK_BACKEND=broadway"}, {}, "cannot open the broadway backend (GDK_BACKEND=broadway)"},
      {{"GDK_BACKEND=*"}, {},
       "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set (GDK_BACKEND=*)"},
      {{"DISPLAY=:5"}, ":7", "cannot open display :7"},
  };
  for (const Case& c : cases) {
    // Built afresh for each row, so no variable carries over to the next.
    FixedEnvironment env(c.env);
    EXPECT_EQ(display_failure(env, c.option), c.text) << ::testing::PrintToString(c.env);
  }
}

}  // namespace
}  // namespace kova::gtk

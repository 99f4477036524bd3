/*
 * Words the error for a display that would not open, by working out again from the environment
 * which displays GTK would have tried. A display named on the command line settles it at once.
 * Otherwise the backend list is walked in order, each entry adds a phrase, and the phrases are
 * joined with "or".
 */
#include "app/gtk/window/display_failure.h"

#include <string_view>
#include <vector>

namespace kova::gtk {
namespace {

// A variable set to nothing counts as unset, so an empty DISPLAY gets the same wording as a
// missing one.
std::optional<std::string> non_empty(const Environment& env, const std::string& name) {
  auto value = env.get(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// Empty items are dropped: "wayland,,x11" gives two parts. After the last item, start becomes size
// + 1, which ends the loop.
std::vector<std::string> split_on_commas(const std::string& list) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= list.size()) {
    auto end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// libwayland dials wayland-0 when WAYLAND_DISPLAY is not set.
std::string wayland(const std::optional<std::string>& name) {
  return "the Wayland display " + name.value_or("wayland-0");
}

std::string x11(const std::optional<std::string>& name) {
  return name ? "the X11 display " + *name : "an X11 display (DISPLAY is not set)";
}

}  // namespace

std::string display_failure(const Environment& env,
                            const std::optional<std::string>& display_option) {
  if (display_option) return "cannot open display " + *display_option;
  const auto backend_list = non_empty(env, "GDK_BACKEND");
  const auto wayland_name = non_empty(env, "WAYLAND_DISPLAY");
  const auto x11_name = non_empty(env, "DISPLAY");
  std::vector<std::string> tried;
  // With GDK_BACKEND=wayland,x11 and only DISPLAY=:0 set, this collects "the Wayland display
  // wayland-0" and "the X11 display :0", in that order.
  for (const std::string& backend : split_on_commas(backend_list.value_or("*"))) {
    if (backend == "*") {
      // Every backend, of which only those the session points at could have answered.
      if (wayland_name) tried.push_back(wayland(wayland_name));
      if (x11_name) tried.push_back(x11(x11_name));
    } else if (backend == "wayland") {
      tried.push_back(wayland(wayland_name));
    } else if (backend == "x11") {
      tried.push_back(x11(x11_name));
    } else {
      tried.push_back("the " + backend + " backend");
    }
  }
  std::string text = "cannot open ";
  for (std::size_t i = 0; i < tried.size(); ++i) text += (i ? " or " : "") + tried[i];
  if (tried.empty()) text += "a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  if (backend_list) text += " (GDK_BACKEND=" + *backend_list + ")";
  return text;
}

}  // namespace kova::gtk

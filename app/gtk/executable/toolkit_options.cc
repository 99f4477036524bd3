#include "app/gtk/executable/toolkit_options.h"

#include <sys/stat.h>

#include <glib.h>

#include <cstdlib>
#include <string_view>

namespace kova::gtk {

// GTK 3 reads these in its main option group, with unknown options and --help left alone; the
// debug options exist only in GTK's debug builds. Their values are GTK's business: taken here
// as bytes, never converted, so that nothing GTK would accept is refused.
std::vector<char*> without_toolkit_options(int argc, char** argv,
                                           std::optional<std::string>* display) {
  gchar* values[4] = {};
  gboolean flag = FALSE;
  const GOptionEntry entries[] = {
      {"class", 0, 0, G_OPTION_ARG_FILENAME, &values[0], nullptr, nullptr},
      {"name", 0, 0, G_OPTION_ARG_FILENAME, &values[1], nullptr, nullptr},
      {"display", 0, 0, G_OPTION_ARG_FILENAME, &values[2], nullptr, nullptr},
      {"gtk-module", 0, 0, G_OPTION_ARG_FILENAME, &values[3], nullptr, nullptr},
      {"g-fatal-warnings", 0, 0, G_OPTION_ARG_NONE, &flag, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  // GOption takes what it reads out of the array it is given: a copy, holding argv's strings.
  std::vector<char*> kept(argv, argv + argc);
  kept.push_back(nullptr);
  int count = argc;
  char** left = kept.data();
  GOptionContext* context = g_option_context_new(nullptr);
  g_option_context_set_ignore_unknown_options(context, TRUE);
  g_option_context_set_help_enabled(context, FALSE);
  g_option_context_add_main_entries(context, entries, nullptr);
  // On an error (an option without its value) GTK warns and leaves the command line whole.
  const bool parsed = g_option_context_parse(context, &count, &left, nullptr) != FALSE;
  g_option_context_free(context);
  if (parsed && display && values[2]) *display = values[2];
  for (gchar* value : values) g_free(value);
  if (!parsed) return {argv, argv + argc};
  kept.resize(static_cast<size_t>(count));
  return kept;
}

namespace {

// libwayland's rules for a name: WAYLAND_SOCKET, an inherited connection, overrides it; a
// relative name is a socket in XDG_RUNTIME_DIR. GDK 3 tries no Wayland display at all without
// XDG_RUNTIME_DIR.
bool wayland_takes(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime) return false;
  const char* inherited = std::getenv("WAYLAND_SOCKET");
  if (inherited && *inherited) return true;
  const std::string path = name.starts_with('/') ? name : std::string(runtime) + "/" + name;
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

// GDK 3 opens the first backend that takes the name, in GDK_BACKEND's order, or Wayland then
// X11 for "*" and when it is unset. Xlib refuses a name without a colon before it connects.
const char* display_variable_for(const std::string& name) {
  const char* list = std::getenv("GDK_BACKEND");
  std::string_view backends = list && *list ? list : "*";
  while (!backends.empty()) {
    const auto comma = backends.find(',');
    const std::string_view backend = backends.substr(0, comma);
    backends = comma == std::string_view::npos ? "" : backends.substr(comma + 1);
    if ((backend == "*" || backend == "wayland") && wayland_takes(name)) return "WAYLAND_DISPLAY";
    if ((backend == "*" || backend == "x11") && name.find(':') != std::string::npos) {
      return "DISPLAY";
    }
  }
  return "DISPLAY";
}

}  // namespace kova::gtk

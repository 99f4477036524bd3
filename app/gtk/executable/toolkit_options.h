#pragma once
// GTK's own command-line options, known without loading GTK.
#include <optional>
#include <string>
#include <vector>

namespace kova::gtk {

/// argv (argv[0] included) without the options gtk_parse_args takes out (--display, --class,
/// --name, --gtk-module, --g-fatal-warnings, with their values), read by the same rules, and
/// without loading GTK. argv itself is left as it is, for GTK to read later. The value of
/// --display, where one is given, is stored in `display`.
std::vector<char*> without_toolkit_options(int argc, char** argv,
                                           std::optional<std::string>* display = nullptr);

/// The variable in which the launcher's children find the display GTK opens for --display
/// `name`: "WAYLAND_DISPLAY" where GDK would take it for a Wayland display, else "DISPLAY".
/// Decided from the process environment (GDK_BACKEND, WAYLAND_SOCKET, XDG_RUNTIME_DIR) and the
/// file system, connecting to nothing.
const char* display_variable_for(const std::string& name);

}  // namespace kova::gtk

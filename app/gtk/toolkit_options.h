#pragma once
// GTK's own command-line options, known without loading GTK.
#include <vector>

namespace kova::gtk {

/// argv (argv[0] included) without the options gtk_parse_args takes out (--display, --class,
/// --name, --gtk-module, --g-fatal-warnings, with their values), read by the same rules, and
/// without loading GTK. argv itself is left as it is, for GTK to read later.
std::vector<char*> without_toolkit_options(int argc, char** argv);

}  // namespace kova::gtk

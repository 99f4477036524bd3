#include "app/gtk/toolkit_options.h"

#include <glib.h>

namespace kova::gtk {

// GTK 3 reads these in its main option group, with unknown options and --help left alone; the
// debug options exist only in GTK's debug builds. Their values are GTK's business: taken here
// as bytes, never converted, so that nothing GTK would accept is refused.
std::vector<char*> without_toolkit_options(int argc, char** argv) {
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
  for (gchar* value : values) g_free(value);
  if (!parsed) return {argv, argv + argc};
  kept.resize(static_cast<size_t>(count));
  return kept;
}

}  // namespace kova::gtk

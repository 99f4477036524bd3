// The floor of a start that hands itself to a running instance: a bare GtkApplication. The
// first start opens an empty window and says "ready" once it owns its name; a later start hands
// its activation over the session bus and ends, which brings the first window forward. It
// answers --version before registering, as any GApplication with that option does.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void on_activate(GtkApplication* application, gpointer) {
  if (GList* windows = gtk_application_get_windows(application)) {
    gtk_window_present(GTK_WINDOW(windows->data));
    return;
  }
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 560);
  gtk_widget_show_all(window);
  std::puts("ready");
  std::fflush(stdout);
}

gint on_local_options(GApplication*, GVariantDict* options, gpointer) {
  if (!g_variant_dict_contains(options, "version")) return -1;
  std::puts("bare_application 1");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GtkApplication* application =
      gtk_application_new("dev.zedivuv.kova.bench.bare", G_APPLICATION_DEFAULT_FLAGS);
  g_application_add_main_option(G_APPLICATION(application), "version", 0, G_OPTION_FLAG_NONE,
                                G_OPTION_ARG_NONE, "Print the version", nullptr);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);
  g_signal_connect(application, "handle-local-options", G_CALLBACK(on_local_options), nullptr);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  return status;
}

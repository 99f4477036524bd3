// The window shell on Linux, GTK 3 and WebKitGTK (webkit2gtk-4.1): the application, its one
// instance per session, its actions and keys, and the Shell the launcher is handed.
#include <glib-unix.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/gtk/main_loop.h"
#include "app/gtk/page_channel.h"
#include "app/gtk/shell_state.h"
#include "app/gtk/window.h"
#include "build_config.h"

namespace kova::gtk {
namespace {

// The first activation opens the window (and passes on a desk this start asked for); a later one
// comes from a second start in this session and brings the window forward instead.
void on_activate(GApplication*, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  if (shell->window) {
    present_window(*shell);
    return;
  }
  open_window(*shell);
  if (shell->options->desk) shell->options->on_desk_asked(*shell->options->desk);
}

// A later start in this session that named a desk; it asks for nothing else.
void on_open_desk(GSimpleAction*, GVariant* desk, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  shell->options->on_desk_asked(g_variant_get_string(desk, nullptr));
}

void on_quit(GSimpleAction*, GVariant*, gpointer data) {
  g_application_quit(G_APPLICATION(static_cast<ShellState*>(data)->application));
}

// A session bus that goes away (its daemon ended) must not end the launcher: GLib's shared
// connection would otherwise raise SIGTERM on itself, in the middle of an install.
void on_startup(GApplication* application, gpointer) {
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
  }
}

// SIGTERM, SIGHUP and SIGINT end the launcher through the same quit as its keys, so that its way
// out (ending an install in flight) is taken for them too.
template <int kSignal>
gboolean on_ending_signal(gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  if (shell->options->on_ending_signal) shell->options->on_ending_signal(kSignal);
  g_application_quit(G_APPLICATION(shell->application));
  return G_SOURCE_CONTINUE;
}

void on_close(GSimpleAction*, GVariant*, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  if (shell->window) gtk_widget_destroy(shell->window);
}

// Quit and Close, the standard menu's items on other systems, are keys here: Ctrl+Q and Ctrl+W.
// With one window they end the same way, as closing the window does.
GtkApplication* make_application(ShellState& shell, bool unique) {
  auto flags = unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
  GtkApplication* application = gtk_application_new(unique ? KOVA_APP_ID : nullptr, flags);
  static const GActionEntry kActions[] = {
      {"quit", on_quit, nullptr, nullptr, nullptr, {}},
      {"close", on_close, nullptr, nullptr, nullptr, {}},
      {"open-desk", on_open_desk, "s", nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(application), kActions, G_N_ELEMENTS(kActions),
                                  &shell);
  static const char* const kQuitKeys[] = {"<Primary>q", nullptr};
  static const char* const kCloseKeys[] = {"<Primary>w", nullptr};
  gtk_application_set_accels_for_action(application, "app.quit", kQuitKeys);
  gtk_application_set_accels_for_action(application, "app.close", kCloseKeys);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &shell);
  g_signal_connect(application, "startup", G_CALLBACK(on_startup), nullptr);
  return application;
}

// Whether the session announces a bus in one of the two places the freedesktop standards name.
// Otherwise GLib would start one of its own through dbus-launch, a bus no other program of the
// session knows: a launcher without a session bus runs alone, as it always did.
bool session_bus_advertised() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  std::string socket = std::string(runtime) + "/bus";
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string display_failure() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    return "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string name = x11 && *x11 ? x11 : wayland;
  return "cannot open display " + name;
}

// Another launcher runs in this session: it brings its window forward, with the startup
// notification id or activation token that GTK sends along, or it takes the desk asked for.
void hand_over(GApplication* application, const ShellOptions& options) {
  const std::optional<std::string>& desk = options.desk;
  if (desk && g_utf8_validate(desk->c_str(), -1, nullptr)) {
    g_action_group_activate_action(G_ACTION_GROUP(application), "open-desk",
                                   g_variant_new_string(desk->c_str()));
  } else {
    g_application_activate(application);
  }
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

class GtkShell final : public Shell {
 public:
  Result<void> run(int& argc, char**& argv, const ShellOptions& options) override;
  void present() override { present_window(state_); }
  void notify(std::string text) override { send_notice(state_, std::move(text)); }
  void post(std::function<void()> task) override { post_to_main_loop(std::move(task)); }

 private:
  ShellState state_;
};

Result<void> GtkShell::run(int& argc, char**& argv, const ShellOptions& options) {
  // The application id names the program everywhere the desktop looks: the Wayland app id (GTK 3
  // takes it from the program name), the X11 class, and the desktop entry's file name.
  g_set_prgname(KOVA_APP_ID);
  g_set_application_name(KOVA_PRODUCT_NAME);
  if (!gtk_init_check(&argc, &argv)) return Error{display_failure()};
  // GDK made the class from the program name with its first letter capitalised.
  gdk_set_program_class(KOVA_APP_ID);
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  auto icon = load_icon(options.icon_png);
  if (!icon) return Error{icon.error()};
  state_.options = &options;
  state_.icon = *icon;

  const bool unique = !options.automation && session_bus_advertised();
  state_.application = make_application(state_, unique);
  GApplication* application = G_APPLICATION(state_.application);
  GError* error = nullptr;
  bool registered = unique && g_application_register(application, nullptr, &error);
  if (unique && !registered) {
    // A bus that is there but refuses us is no reason not to start: run alone, as without one.
    g_clear_error(&error);
    g_object_unref(state_.application);
    state_.application = make_application(state_, false);
    application = G_APPLICATION(state_.application);
  }
  if (registered && g_application_get_is_remote(application)) {
    // This start ends here, having started no web process. The application stays registered
    // (and referenced) until the process ends, which follows.
    hand_over(application, options);
    return {};
  }
  g_unix_signal_add(SIGTERM, on_ending_signal<SIGTERM>, &state_);
  g_unix_signal_add(SIGHUP, on_ending_signal<SIGHUP>, &state_);
  g_unix_signal_add(SIGINT, on_ending_signal<SIGINT>, &state_);
  // Our options were read before the shell ran; GLib sees none of them.
  char* program_only[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  g_application_run(application, argc > 0 ? 1 : 0, program_only);
  return {};
}

}  // namespace
}  // namespace kova::gtk

namespace kova {

Shell& platform_shell() {
  static gtk::GtkShell shell;
  return shell;
}

}  // namespace kova

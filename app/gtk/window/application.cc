// The window shell on Linux, GTK 3 and WebKitGTK (webkit2gtk-4.1): the application, its
// activation, actions, keys and ending signals, and the Shell the launcher is handed.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>

#include "app/gtk/executable/one_instance.h"
#include "app/gtk/window/activation.h"
#include "app/gtk/window/display_failure.h"
#include "app/gtk/window/display_loss.h"
#include "app/gtk/window/ending_signals.h"
#include "app/gtk/window/main_loop.h"
#include "app/gtk/window/page_channel.h"
#include "app/gtk/window/shell_state.h"
#include "app/gtk/window/window.h"
#include "build_config.h"
#include "runtime/base/environment.h"

namespace kova::gtk {
namespace {

// Quit and Close, the standard menu's items on other systems, are keys here: Ctrl+Q and Ctrl+W.
// With one window they end the same way, as closing the window does. The window takes them
// before the page sees them, as it does a menu's accelerators.
template <const char* kAction>
gboolean on_action_key(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
  g_action_group_activate_action(G_ACTION_GROUP(static_cast<ShellState*>(data)->application),
                                 kAction, nullptr);
  return TRUE;
}

constexpr char kQuit[] = "quit";
constexpr char kClose[] = "close";

void add_keys(ShellState& shell) {
  GtkAccelGroup* keys = gtk_accel_group_new();
  gtk_accel_group_connect(keys, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags{},
                          g_cclosure_new(G_CALLBACK(on_action_key<kQuit>), &shell, nullptr));
  gtk_accel_group_connect(keys, GDK_KEY_w, GDK_CONTROL_MASK, GtkAccelFlags{},
                          g_cclosure_new(G_CALLBACK(on_action_key<kClose>), &shell, nullptr));
  gtk_window_add_accel_group(GTK_WINDOW(shell.window), keys);
  g_object_unref(keys);
}

// The first activation opens the window (and passes on a desk this start asked for); a later one
// comes from a second start in this session and brings the window forward instead.
void on_activate(GApplication*, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  if (shell->window) {
    present_window(*shell, shell->request_token);
    return;
  }
  open_window(*shell);
  add_keys(*shell);
  if (const auto& desk = shell->options->launch.desk) {
    shell->options->on_desk_asked(*desk, shell->request_token);
  }
  if (shell->options->launch.update) shell->options->on_update_asked(shell->request_token);
}

// A later start in this session that named a desk; it asks for nothing else.
void on_open_desk(GSimpleAction*, GVariant* desk, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  shell->options->on_desk_asked(g_variant_get_string(desk, nullptr), shell->request_token);
}

// A later start in this session that asked for an update.
void on_update(GSimpleAction*, GVariant*, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  shell->options->on_update_asked(shell->request_token);
}

// GIO's application, doing itself the little of GtkApplication's work the launcher needs: the
// startup notification of each request, the window held (window.cc) and two keys. GtkApplication
// would also look for a session manager and for the desktop portal at start-up, waiting on the
// bus, and have the bus start the portal where none runs yet: about 300 ms on a session's first
// start here, and up to the bus's 25 s where the portal cannot come up, for nothing we use.
//
// It keeps the activation token of each request: the startup notification is spent as soon as
// the request is handled, and the answer to a desk comes later.
struct KovaApplication {
  GApplication parent;
};
struct KovaApplicationClass {
  GApplicationClass parent_class;
};
G_DEFINE_TYPE(KovaApplication, kova_application, G_TYPE_APPLICATION)

constexpr char kShellKey[] = "kova-shell";

void kova_application_before_emit(GApplication* application, GVariant* platform_data) {
  if (auto* shell = static_cast<ShellState*>(g_object_get_data(G_OBJECT(application), kShellKey))) {
    // Ours under its own name; GTK 3's own under the X11 name, on Wayland too.
    const char* token = nullptr;
    if (!g_variant_lookup(platform_data, "activation-token", "&s", &token)) {
      g_variant_lookup(platform_data, "desktop-startup-id", "&s", &token);
    }
    shell->request_token = token ? token : "";
  }
  take_request_startup_id(platform_data);
  G_APPLICATION_CLASS(kova_application_parent_class)->before_emit(application, platform_data);
}

// The request has been handled: the startup sequence it came with ends, whether or not it
// showed a window (a desk asked from the dock shows none of ours).
void kova_application_after_emit(GApplication* application, GVariant* platform_data) {
  G_APPLICATION_CLASS(kova_application_parent_class)->after_emit(application, platform_data);
  gdk_notify_startup_complete();
}

// A later start hands its request to the running launcher with the token it was launched with.
void kova_application_add_platform_data(GApplication* application, GVariantBuilder* builder) {
  G_APPLICATION_CLASS(kova_application_parent_class)->add_platform_data(application, builder);
  if (auto* shell = static_cast<ShellState*>(g_object_get_data(G_OBJECT(application), kShellKey))) {
    add_request_data(builder, shell->start_token);
  }
}

// Text copied from the page stays on the clipboard after the launcher has gone, where the
// desktop keeps a clipboard manager.
void kova_application_shutdown(GApplication* application) {
  if (GdkDisplay* display = gdk_display_get_default()) {
    gtk_clipboard_store(gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD));
  }
  G_APPLICATION_CLASS(kova_application_parent_class)->shutdown(application);
}

void kova_application_class_init(KovaApplicationClass* type) {
  G_APPLICATION_CLASS(type)->before_emit = kova_application_before_emit;
  G_APPLICATION_CLASS(type)->after_emit = kova_application_after_emit;
  G_APPLICATION_CLASS(type)->add_platform_data = kova_application_add_platform_data;
  G_APPLICATION_CLASS(type)->shutdown = kova_application_shutdown;
}

void kova_application_init(KovaApplication*) {}

void on_quit(GSimpleAction*, GVariant*, gpointer data) {
  g_application_quit(static_cast<ShellState*>(data)->application);
}

// A session bus that goes away (its daemon ended) must not end the launcher: GLib's shared
// connection would otherwise raise SIGTERM on itself, in the middle of an install.
void on_startup(GApplication* application, gpointer) {
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
  }
}

// The ending signals end the launcher through the same quit as its keys, so that its way out
// (ending an install in flight) is taken for them too.
void quit_for_signal(ShellState& shell, int signal_number) {
  if (shell.options->on_ending_signal) shell.options->on_ending_signal(signal_number);
  g_application_quit(shell.application);
}

void on_close(GSimpleAction*, GVariant*, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  if (shell->window) gtk_widget_destroy(shell->window);
}

GApplication* make_application(ShellState& shell, bool unique) {
  auto flags = unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
  auto* application = G_APPLICATION(g_object_new(kova_application_get_type(), "application-id",
                                                 unique ? KOVA_APP_ID : nullptr, "flags", flags,
                                                 nullptr));
  g_object_set_data(G_OBJECT(application), kShellKey, &shell);
  static const GActionEntry kActions[] = {
      {"quit", on_quit, nullptr, nullptr, nullptr, {}},
      {"close", on_close, nullptr, nullptr, nullptr, {}},
      {"open-desk", on_open_desk, "s", nullptr, nullptr, {}},
      {"update", on_update, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(application), kActions, G_N_ELEMENTS(kActions),
                                  &shell);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &shell);
  g_signal_connect(application, "startup", G_CALLBACK(on_startup), nullptr);
  return application;
}

class GtkShell final : public Shell {
 public:
  void take_options(int& argc, char**& argv) override;
  Result<void> run(int& argc, char**& argv, const ShellOptions& options) override;
  void present(const std::string& token) override { present_window(state_, token); }
  void notify(std::string text) override { send_notice(state_, std::move(text)); }
  void show_action(std::string progress) override {
    gtk::show_action(state_, std::move(progress));
  }
  void end_action(std::string sentence, std::string status_json) override {
    gtk::end_action(state_, std::move(sentence), std::move(status_json));
  }
  std::string launch_token() override { return gtk::launch_token(state_); }
  void post(std::function<void()> task) override { post_to_main_loop(std::move(task)); }

 private:
  ShellState state_;
  bool class_given_ = false;
};

void GtkShell::take_options(int& argc, char**& argv) {
  // The application id names the program everywhere the desktop looks: the Wayland app id (GTK 3
  // takes it from the program name), the X11 class, and the desktop entry's file name. GTK's
  // --name and --class, read next, may still change them.
  g_set_prgname(KOVA_APP_ID);
  g_set_application_name(KOVA_PRODUCT_NAME);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") break;
    class_given_ = class_given_ || arg == "--class" || arg.starts_with("--class=");
  }
  // Reads and removes GTK's options only; the display is opened in run().
  gtk_parse_args(&argc, &argv);
}

Result<void> GtkShell::run(int& argc, char**& argv, const ShellOptions& options) {
  // The executable has already settled the environment (start_environment.h): no session bus
  // where none is advertised, and the display --display names announced to the children.
  const bool session_bus = session_bus_advertised();
  state_.start_token = options.start_token;
  const char* named = gdk_get_display_arg_name();
  if (!gtk_init_check(&argc, &argv)) {
    return Error{display_failure(system_environment(),
                                 named ? std::optional<std::string>(named) : std::nullopt)};
  }
  // GDK made the class from the program name with its first letter capitalised.
  if (!class_given_) gdk_set_program_class(KOVA_APP_ID);
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  auto icons = load_icons(options.icons_png);
  if (!icons) return Error{icons.error()};
  state_.options = &options;
  state_.icons = *icons;

  const bool unique = !options.launch.automation && !options.alone && session_bus;
  state_.application = make_application(state_, unique);
  GApplication* application = state_.application;
  const bool registered =
      unique && register_within(application, kRunningLauncherWait) == Registration::kDone;
  if (unique && !registered) {
    // A bus that is there but refuses us, or a launcher that does not answer, is no reason not
    // to start: run alone, as without a bus.
    g_object_unref(state_.application);
    state_.application = make_application(state_, false);
    application = state_.application;
  }
  if (registered && g_application_get_is_remote(application)) {
    // This start ends here, having started no web process. The application stays registered
    // (and referenced) until the process ends, which follows.
    hand_over(application, options.launch);
    return {};
  }
  watch_ending_signals([this](int signal_number) { quit_for_signal(state_, signal_number); });
  // No quit is possible from where the loss is found: the way out is taken there and then.
  if (options.on_display_lost) {
    watch_display_loss(gdk_display_get_default(), options.on_display_lost);
  }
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

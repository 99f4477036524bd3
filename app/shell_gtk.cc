// The window shell on Linux: GTK 3 and WebKitGTK (webkit2gtk-4.1).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/access_policy.h"
#include "app/bridge.h"
#include "app/shell.h"
#include "build_config.h"

// Script messages with a reply arrived in 2.40; nothing older can carry the bridge.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed"
#endif

namespace kova {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 560;
// The page's own background, so nothing white shows before its first paint.
constexpr GdkRGBA kPageBackground = {0x04 / 255.0, 0x06 / 255.0, 0x0a / 255.0, 1.0};

struct Shell {
  const ShellOptions* options = nullptr;
  GtkApplication* application = nullptr;
  GdkPixbuf* icon = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Notices wait here until the page has loaded and listens for them.
  bool page_loaded = false;
  std::vector<std::string> pending_notices;
};

// The one window of the process, for the calls of shell.h that take no handle.
Shell the_shell;

void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  std::optional<Asset> asset;
  if (is_page_address(webkit_uri_scheme_request_get_uri(request))) {
    asset = find_asset(shell->options->assets, webkit_uri_scheme_request_get_path(request));
  }
  // The bytes live in the executable for the whole run, so the stream borrows them.
  GInputStream* stream =
      asset ? g_memory_input_stream_new_from_data(asset->bytes.data(),
                                                  static_cast<gssize>(asset->bytes.size()), nullptr)
            : g_memory_input_stream_new();
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, asset ? static_cast<gint64>(asset->bytes.size()) : 0);
  // A header rather than a meta tag: it binds from the first byte, and a policy delivered this
  // way may also forbid framing. The response takes the headers.
  if (!shell->options->content_policy.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                shell->options->content_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
  }
  if (asset) {
    std::string type(asset->content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
  } else {
    webkit_uri_scheme_response_set_content_type(response, "text/plain");
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The policy governs requests, but WebKit opens a connection for <link rel=preconnect> and
// resolves a name for <link rel=dns-prefetch> without asking it; our page uses neither.
void disable_unpoliced_connections(WebKitSettings* settings) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    std::string_view id = webkit_feature_get_identifier(feature);
    if (id == "LinkPreconnect" || id == "LinkDNSPrefetch") {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
  webkit_feature_list_unref(features);
#else
  (void)settings;
#endif
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  char* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  const char* page = webkit_web_view_get_uri(shell->view);
  // The reply must outlive this signal; so must the context its value is made in.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  shell->options->on_message(std::move(message), page ? page : "",
                             [reply, context](std::string answer) {
                               JSCValue* result = jsc_value_new_string(context, answer.c_str());
                               webkit_script_message_reply_return_value(reply, result);
                               g_object_unref(result);
                               webkit_script_message_reply_unref(reply);
                               g_object_unref(context);
                             });
  return TRUE;
}

std::string request_uri(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string uri = request_uri(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    shell->options->on_new_window(std::move(uri));
    return TRUE;
  }
  if (navigation_allowed(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open() asks for a web view here; we never make a second one.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  shell->options->on_new_window(request_uri(action));
  return nullptr;
}

void show_page_lost(Shell& shell) {
  GtkWidget* label = gtk_label_new(shell.options->page_lost_text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_widget_set_size_request(label, kWidth, kHeight);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "label { color: #c9d1dc; padding: 32px; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  // The window held the only reference: removing the view destroys it, and its last picture
  // with it.
  gtk_container_remove(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  shell.view = nullptr;
  gtk_container_add(GTK_CONTAINER(shell.window), label);
  gtk_widget_show(label);
}

void load_page(WebKitWebView* view) {
  std::string start = std::string(kPageOrigin) + std::string(kStartPath);
  webkit_web_view_load_uri(view, start.c_str());
}

void run_script(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (event == WEBKIT_LOAD_STARTED) shell->page_loaded = false;
  if (event != WEBKIT_LOAD_FINISHED) return;
  shell->page_loaded = true;
  for (const std::string& text : shell->pending_notices) run_script(view, notice_script(text));
  shell->pending_notices.clear();
}

// Whatever ended the web process, the window would otherwise keep its last picture, with no
// poll running and no button answering.
gboolean recover_page(gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (!shell->view || !shell->window) return G_SOURCE_REMOVE;
  if (shell->options->on_page_ended()) {
    load_page(shell->view);
  } else {
    show_page_lost(*shell);
  }
  return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  // Not from inside the signal: the view is still being told about its process here.
  g_idle_add(recover_page, data);
}

void on_view_close(WebKitWebView*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window) gtk_widget_destroy(shell->window);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(KOVA_VERSION, "%u.%u.%u", &major, &minor, &micro);
  WebKitApplicationInfo* info = webkit_application_info_new();
  // WebKitWebDriver compares this name with the session's browserName: the executable's name,
  // not the application id.
  webkit_application_info_set_name(info, KOVA_PACKAGE_NAME);
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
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

Result<GdkPixbuf*> load_icon(std::span<const unsigned char> png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  bool ok = loader && gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* icon = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (icon) g_object_ref(icon);
  std::string reason = error ? error->message : "no image";
  if (error) g_error_free(error);
  if (loader) g_object_unref(loader);
  if (!icon) return Error{"the window icon cannot be read: " + reason};
  return icon;
}

// The page needs no permission at all. Left unanswered, a request falls to its type's default,
// and some defaults grant (pointer lock and full screen did, after one click): refuse each
// explicitly, whatever its type, and never show a prompt.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// navigator.permissions.query() answers "denied" rather than "prompt": nothing will ever ask.
gboolean on_query_permission_state(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
  webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

// Full screen has no place in a fixed 420x560 window; the setting refuses the page's request,
// and this refuses whatever else would still ask for it.
gboolean on_enter_fullscreen(WebKitWebView*, gpointer) { return TRUE; }

bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

// A launcher has no history: Back, Forward, Stop and Reload (which would drop the page's busy
// state in the middle of a command) are a browser's. Only editing of a selection stays, and with
// nothing left there is no menu at all.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* item = items; item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (!is_editing_action(webkit_context_menu_item_get_stock_action(entry))) {
      webkit_context_menu_remove(menu, entry);
    }
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

WebKitWebView* make_view(Shell& shell, WebKitWebContext* context) {
  const ShellOptions& options = *shell.options;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Top frame only: iframes never get window.kova or the secret it closes over.
  WebKitUserScript* script =
      webkit_user_script_new(options.injected_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(kMessageHandlerName).c_str(), nullptr);
  g_signal_connect(
      content, ("script-message-with-reply-received::" + std::string(kMessageHandlerName)).c_str(),
      G_CALLBACK(on_script_message), &shell);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  disable_unpoliced_connections(settings);
  webkit_settings_set_enable_fullscreen(settings, FALSE);
  // The page is static apart from a few words and one pulsing dot. Composited layers make the
  // web process repaint its two large blurred glows continuously (about 15 % of a core while
  // idle, measured under Xvfb); painting without them costs next to nothing.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  webkit_web_view_set_background_color(view, &kPageBackground);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &shell);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &shell);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  return view;
}

// Control with +, - or 0 must not zoom the page: a zoomed page no longer fits the fixed window.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
      return TRUE;
    default:
      return FALSE;
  }
}

// The web view paints nothing until the page's first frame, which takes a moment while the web
// process starts; the window behind it shows the page colour meanwhile instead of the theme's
// grey.
void paint_page_background(GtkWidget* window) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window { background-color: #04060a; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

void open_window(Shell& shell) {
  const ShellOptions& options = *shell.options;
  // Ephemeral: the launcher keeps no state between runs, so WebKit writes no cache, cookies or
  // local storage of ours to disk either. It also starts with a smaller footprint.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_automation_allowed(context, options.automation ? TRUE : FALSE);
  if (options.automation) {
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }
  std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page_file, &shell, nullptr);
  // Secure and CORS-enabled, so the page's module script and stylesheet (crossorigin) load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  shell.view = make_view(shell, context);
  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(shell.window);
  gtk_window_set_application(window, shell.application);
  gtk_window_set_title(window, KOVA_PRODUCT_NAME);
  gtk_window_set_icon(window, shell.icon);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_default_size(window, kWidth, kHeight);
  gtk_widget_set_size_request(GTK_WIDGET(shell.view), kWidth, kHeight);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  paint_page_background(shell.window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  // The application ends with its only window.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<Shell*>(data)->window = nullptr;
                   }),
                   &shell);

  load_page(shell.view);
  gtk_widget_show_all(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
}

// The first activation opens the window (and passes on a desk this start asked for); a later one
// comes from a second start in this session and brings the window forward instead.
void on_activate(GApplication*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window) {
    gtk_window_present(GTK_WINDOW(shell->window));
    return;
  }
  open_window(*shell);
  if (shell->options->desk) shell->options->on_desk_asked(*shell->options->desk);
}

// A later start in this session that named a desk; it asks for nothing else.
void on_open_desk(GSimpleAction*, GVariant* desk, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->options->on_desk_asked(g_variant_get_string(desk, nullptr));
}

void on_quit(GSimpleAction*, GVariant*, gpointer data) {
  g_application_quit(G_APPLICATION(static_cast<Shell*>(data)->application));
}

void on_close(GSimpleAction*, GVariant*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window) gtk_widget_destroy(shell->window);
}

// Quit and Close, the standard menu's items on other systems, are keys here: Ctrl+Q and Ctrl+W.
// With one window they end the same way, as closing the window does.
GtkApplication* make_application(Shell& shell, bool unique) {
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

}  // namespace

void present_window() {
  if (the_shell.window) gtk_window_present(GTK_WINDOW(the_shell.window));
}

void send_notice(std::string text) {
  if (the_shell.view && the_shell.page_loaded) {
    run_script(the_shell.view, notice_script(text));
  } else {
    the_shell.pending_notices.push_back(std::move(text));
  }
}

void post_to_ui(std::function<void()> task) {
  // Always through the loop: g_main_context_invoke would run the task at once, on the calling
  // thread, whenever that thread can take the context, as any can while the loop is not running.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

Result<void> run_shell(int& argc, char**& argv, const ShellOptions& options) {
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

  Shell& shell = the_shell;
  shell.options = &options;
  shell.icon = *icon;

  const bool unique = !options.automation && session_bus_advertised();
  shell.application = make_application(shell, unique);
  GApplication* application = G_APPLICATION(shell.application);
  GError* error = nullptr;
  bool registered = unique && g_application_register(application, nullptr, &error);
  if (unique && !registered) {
    // A bus that is there but refuses us is no reason not to start: run alone, as without one.
    g_clear_error(&error);
    g_object_unref(shell.application);
    shell.application = make_application(shell, false);
    application = G_APPLICATION(shell.application);
  }
  if (registered && g_application_get_is_remote(application)) {
    // Another launcher runs in this session: it brings its window forward, with the startup
    // notification id or activation token that GTK sends along, or it takes the desk asked for;
    // this one ends here, having started no web process.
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
    // The application stays registered (and referenced) until the process ends, which follows.
    return {};
  }
  // Our options were read before the shell ran; GLib sees none of them.
  char* program_only[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  g_application_run(application, argc > 0 ? 1 : 0, program_only);
  return {};
}

}  // namespace kova

#include "app/gtk/window/web_view.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/access_policy.h"
#include "app/gtk/window/page_channel.h"
#include "app/gtk/window/page_loading.h"
#include "app/gtk/window/page_scheme.h"
#include "build_config.h"

namespace kova::gtk {
namespace {

// The page's own background, so nothing white shows before its first paint.
constexpr GdkRGBA kPageBackground = {0x04 / 255.0, 0x06 / 255.0, 0x0a / 255.0, 1.0};

// The policy governs requests, but WebKit opens a connection for <link rel=preconnect> and
// resolves a name for <link rel=dns-prefetch> without asking it; our page uses neither.
void disable_unpoliced_connections(WebKitSettings* settings) {
#if KOVA_WEBKIT_HAS_FEATURE_LIST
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

std::string request_uri(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto* shell = static_cast<const ShellState*>(data);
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
  const auto* shell = static_cast<const ShellState*>(data);
  shell->options->on_new_window(request_uri(action));
  return nullptr;
}

void on_view_close(WebKitWebView*, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  if (shell->window) gtk_widget_destroy(shell->window);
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

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<ShellState*>(data)->view;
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

WebKitWebContext* make_context(ShellState& shell) {
  const bool automation = shell.options->launch.automation;
  // Ephemeral: the launcher keeps no state between runs, so WebKit writes no cache, cookies or
  // local storage of ours to disk either. It also starts with a smaller footprint.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_automation_allowed(context, automation ? TRUE : FALSE);
  if (automation) {
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }
  register_page_scheme(context, shell);
  return context;
}

WebKitSettings* make_settings() {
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
  return settings;
}

}  // namespace

WebKitWebView* make_view(ShellState& shell) {
  WebKitWebContext* context = make_context(shell);
  WebKitUserContentManager* content = make_page_channel(shell);
  WebKitSettings* settings = make_settings();
  const gboolean automated = shell.options->launch.automation ? TRUE : FALSE;
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", automated, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  webkit_web_view_set_background_color(view, &kPageBackground);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &shell);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &shell);
  watch_page(shell, view);
  recover_page_when_it_ends(shell, view);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  return view;
}

}  // namespace kova::gtk

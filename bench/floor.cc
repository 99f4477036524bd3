// The floor of this stack: a bare WebKitGTK window, no launcher logic, measured side by side with
// the launcher by measure.py.
//
// By default it loads the launcher's own page: the same embedded files under the same scheme,
// with the same content policy, so both sides pay for the same page and the difference is what
// the launcher adds. A stand-in bridge gives the page its window.kova.invoke; the host answers a
// status request with one health GET, the same observable event the launcher's first status
// report produces, and a record the page renders. It keeps WebKit's default context and settings
// but one, the painting (below).
//
//   webkit_floor [--sandbox] [--trivial]
//
// --sandbox turns WebKit's web-process sandbox on, as the launcher has it. --trivial loads a
// blank page whose one inline script asks for the status on load instead, with every setting at
// WebKit's default: the floor of the earlier figures.
#include <curl/curl.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "app/access_policy.h"
#include "app/assets.h"
#include "runtime/gateway/status.h"

namespace {

constexpr const char* kHandler = "floor";

constexpr const char* kTrivialPage = R"(<!doctype html><html><body style="background:#04060a">
<script>window.webkit.messageHandlers.floor.postMessage("get_status");</script></body></html>)";

// The page sees the same window.kova.invoke(command, args) as with the launcher's bridge: a
// promise of the command's value, rejected with a sentence on failure.
constexpr const char* kStandInBridge = R"JS((() => {
  const handler = window.webkit.messageHandlers.floor;
  const invoke = (command) => handler.postMessage(String(command));
  Object.defineProperty(window, 'kova', { value: Object.freeze({ invoke }) });
})();)JS";

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

bool gateway_answers() {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:18792/health");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 800L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  long code = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  curl_easy_cleanup(curl);
  return code == 200;
}

// A record of the launcher's shape; the floor installs nothing and manages nothing.
std::string status_record(bool online) {
  return std::string(R"({"online":)") + (online ? "true" : "false") +
         R"(,"managed":false,"kovaInstalled":false,"uvInstalled":false,"message":")" +
         std::string(online ? kova::kMessageOnline : kova::kMessageReadyToInstall) + "\"}";
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer) {
  char* text = jsc_value_to_string(value);
  const bool status = text && std::string_view(text) == "get_status";
  g_free(text);
  if (!status) {
    webkit_script_message_reply_return_error_message(reply, "not offered by the floor");
    return TRUE;
  }
  std::string record = status_record(gateway_answers());
  JSCValue* answer = jsc_value_new_from_json(jsc_value_get_context(value), record.c_str());
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// The launcher's files under the launcher's scheme, with its content policy as a header.
void serve_page_file(WebKitURISchemeRequest* request, gpointer) {
  auto asset = kova::find_asset(kova::page_assets(), webkit_uri_scheme_request_get_path(request));
  GInputStream* stream =
      asset ? g_memory_input_stream_new_from_data(asset->bytes.data(),
                                                  static_cast<gssize>(asset->bytes.size()), nullptr)
            : g_memory_input_stream_new();
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, asset ? static_cast<gint64>(asset->bytes.size()) : 0);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(kova::kPageContentPolicy).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  if (asset) {
    webkit_uri_scheme_response_set_content_type(response, std::string(asset->content_type).c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
  } else {
    webkit_uri_scheme_response_set_content_type(response, "text/plain");
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve_launcher_page(WebKitWebContext* context) {
  const std::string scheme(kova::kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page_file, nullptr,
                                         nullptr);
  // As the launcher does, so the page's crossorigin module script and stylesheet load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bool sandbox = false;
  bool trivial = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sandbox") {
      sandbox = true;
    } else if (arg == "--trivial") {
      trivial = true;
    } else {
      g_printerr("usage: webkit_floor [--sandbox] [--trivial]\n");
      return 2;
    }
  }
  WebKitWebContext* context = webkit_web_context_get_default();
  // Before the first web view: the web process starts sandboxed or not at all.
  if (sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
  if (!trivial) serve_launcher_page(context);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 560);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!trivial) {
    WebKitUserScript* script = webkit_user_script_new(
        kStandInBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::floor", G_CALLBACK(on_message),
                   nullptr);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  // The launcher's page is painted as the launcher paints it, without composited layers: with
  // them, its blurred glows go through the software GL of a display without a GPU, and the floor
  // took seconds longer to start and to show than the launcher, a cost of WebKit's default that
  // the launcher turns off, not of the page. The trivial page stays at WebKit's defaults, the
  // floor of the earlier figures.
  if (!trivial) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (trivial) {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kTrivialPage, "about:blank");
  } else {
    const std::string start = std::string(kova::kPageOrigin) + std::string(kova::kStartPath);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), start.c_str());
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

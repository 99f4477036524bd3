// The floor of this stack: a bare WebKitGTK window, no launcher logic, that loads a trivial page
// whose script calls a bridge once on load; the host answers that call with one health GET, the
// same observable event the launcher's first status report produces. Measured side by side with
// the launcher by measure.py, as WebKit leaves it and, with --sandbox, with the web-process sandbox
// on as the launcher has it.
#include <curl/curl.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace {

constexpr const char* kPage = R"(<!doctype html><html><body style="background:#04060a">
<script>window.webkit.messageHandlers.floor.postMessage("get_status");</script></body></html>)";

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void on_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:18792/health");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 800L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc > 1 && std::string_view(argv[1]) == "--sandbox") {
    // Before the first web view: the web process starts sandboxed or not at all.
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 560);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

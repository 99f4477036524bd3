/*
 * Carries messages both ways between the page and the launcher. What the page posts goes to the
 * options' on_message with a callback that sends the answer back, while notices and actions go out
 * as scripts through page_messages. The load and termination signals tell page_messages whether a
 * page is there to run them. The signal handlers hold the ShellState by bare pointer, so it must
 * outlive the content manager and the view.
 */
#include "app/gtk/window/page_channel.h"

#include <string>
#include <utility>

#include "app/access_policy.h"
#include "app/bridge.h"

namespace kova::gtk {
namespace {

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  const auto* shell = static_cast<const ShellState*>(data);
  // The string is a fresh allocation, freed once copied; a failed conversion gives an empty
  // message.
  char* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  const char* page = shell->view ? webkit_web_view_get_uri(shell->view) : nullptr;
  // The reply must outlive this signal; so must the context its value is made in.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  // The answer may come after this handler has returned. The callback must run exactly once: it
  // gives up both references, so a second call would use released objects, and without a call they
  // leak and the page's promise stays pending.
  shell->options->on_message(std::move(message), page ? page : "",
                             [reply, context](std::string answer) {
                               JSCValue* result = jsc_value_new_string(context, answer.c_str());
                               webkit_script_message_reply_return_value(reply, result);
                               g_object_unref(result);
                               webkit_script_message_reply_unref(reply);
                               g_object_unref(context);
                             });
  // TRUE tells WebKit that the reply is taken care of, even if it is not sent yet.
  return TRUE;
}

// Nothing waits for the script: with no callback, its result and any error are dropped.
void run_script(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
  // A reload passes through here too, so messages are held from its start until the new document
  // has finished; the stages in between change nothing.
  if (event == WEBKIT_LOAD_STARTED) shell->page_messages.page_unloaded();
  if (event != WEBKIT_LOAD_FINISHED) return;
  shell->page_messages.page_loaded([view](const std::string& script) { run_script(view, script); });
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  // Notices from now on wait for the page that replaces the dead one.
  static_cast<ShellState*>(data)->page_messages.page_unloaded();
}

// Runs a script in the page while the window shows one.
PageMessages::RunScript in_page(ShellState& shell) {
  // The view is looked up when the script runs, not when the function is made, and is not checked
  // here; callers pass page_messages the test for a window and a view alongside it.
  return [&shell](const std::string& script) { run_script(shell.view, script); };
}

}  // namespace

// The caller owns the returned reference.
WebKitUserContentManager* make_page_channel(ShellState& shell) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Top frame only: iframes never get window.kova or the secret it closes over.
  WebKitUserScript* script = webkit_user_script_new(
      shell.options->injected_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  const std::string name(kMessageHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(),
                                                                         nullptr);
  // The signal's detail is the handler name, so messages posted to another handler would not
  // arrive here.
  g_signal_connect(content, ("script-message-with-reply-received::" + name).c_str(),
                   G_CALLBACK(on_script_message), &shell);
  return content;
}

void watch_page(ShellState& shell, WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
}

void send_notice(ShellState& shell, std::string text) {
  shell.page_messages.notify(text, shell.window && shell.view, in_page(shell));
}

void show_action(ShellState& shell, std::string progress) {
  shell.page_messages.show_action(progress, shell.window && shell.view, in_page(shell));
}

void end_action(ShellState& shell, std::string sentence, std::string status_json) {
  shell.page_messages.end_action(sentence, status_json, shell.window && shell.view, in_page(shell));
}

}  // namespace kova::gtk

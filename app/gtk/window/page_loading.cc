#include "app/gtk/window/page_loading.h"

#include <string>

#include "app/access_policy.h"
#include "app/gtk/window/css.h"

namespace kova::gtk {
namespace {

void show_page_lost(ShellState& shell) {
  GtkWidget* label = gtk_label_new(shell.options->page_lost_text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  // The label takes the view's place at the view's size: the window cannot resize.
  int width = 0;
  int height = 0;
  gtk_widget_get_size_request(GTK_WIDGET(shell.view), &width, &height);
  gtk_widget_set_size_request(label, width, height);
  add_css(label, "label { color: #c9d1dc; padding: 32px; }");
  // The window held the only reference: removing the view destroys it, and its last picture
  // with it.
  gtk_container_remove(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  forget_view(shell);
  gtk_container_add(GTK_CONTAINER(shell.window), label);
  gtk_widget_show(label);
}

// Whatever ended the web process, the window would otherwise keep its last picture, with no
// poll running and no button answering.
gboolean recover_page(gpointer data) {
  auto* shell = static_cast<ShellState*>(data);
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

}  // namespace

void load_page(WebKitWebView* view) {
  std::string start = std::string(kPageOrigin) + std::string(kStartPath);
  webkit_web_view_load_uri(view, start.c_str());
}

void recover_page_when_it_ends(ShellState& shell, WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
}

}  // namespace kova::gtk

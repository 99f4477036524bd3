#pragma once
// Everything that passes between the shell and the page once it runs: the injected script and
// the messages it posts, notices, and the page's load state.
#include <string>

#include "app/gtk/window/shell_state.h"

namespace kova::gtk {

/// A content manager that injects the launcher's script into the top frame and hands the
/// messages it posts to the launcher.
WebKitUserContentManager* make_page_channel(ShellState& shell);

/// Follows `view`'s loads, delivering held notices once its page has loaded, and holding them
/// again while it loads anew or its web process has ended.
void watch_page(ShellState& shell, WebKitWebView* view);

/// Sends `text` as a notice now if the page has loaded, else holds it until it has; nothing
/// without a view to show it.
void send_notice(ShellState& shell, std::string text);

/// Shows the launcher's own action at the step `progress` names, now if the page has loaded, and
/// at every load of it until the action ends.
void show_action(ShellState& shell, std::string progress);

/// Ends that action: its script runs now if the page has loaded, else once it has.
void end_action(ShellState& shell, std::string sentence, std::string status_json);

}  // namespace kova::gtk

#pragma once

#include <string>

#include "app/cocoa/shell_state.h"

/// The bridge's end in the shell: receives the page's script messages and carries the
/// launcher's replies back.
@interface KovaPageChannel : NSObject <WKScriptMessageHandlerWithReply> {
  kova::cocoa::ShellState* shell_;
}
- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell;
@end

namespace kova::cocoa {

/// The content controller for a new view: the bridge's script in the top frame only, and the
/// channel answering its messages. The caller owns the controller returned (+1).
WKUserContentController* make_page_channel(ShellState& shell);

/// Uninstalls the channel from a controller that is going away with its view.
void close_page_channel(ShellState& shell, WKUserContentController* content);

/// The page started loading again: what the launcher sends now waits for it.
void page_started(ShellState& shell);
/// The page finished loading: what waited for it runs now.
void page_finished(ShellState& shell);
/// The page's web process ended: what the launcher sends now waits for the page's return.
void page_process_ended(ShellState& shell);

void send_notice(ShellState& shell, std::string text);
void show_action(ShellState& shell, std::string progress);
void end_action(ShellState& shell, std::string sentence, std::string status_json);

}  // namespace kova::cocoa

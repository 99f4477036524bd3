#pragma once

#include "app/cocoa/shell_state.h"

/// The view's navigation and UI delegate: the launcher's policies carried out.
@interface KovaWebViewDelegate : NSObject <WKNavigationDelegate, WKUIDelegate> {
  kova::cocoa::ShellState* shell_;
}
- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell;
@end

namespace kova::cocoa {

/// Makes shell.view, of the given size, with its delegates, scheme and channel installed; the
/// page is not loaded yet.
void make_view(ShellState& shell, NSRect frame);

/// Uninstalls the view's delegates and releases it (the window closed, or the page was given
/// up); forget_view follows.
void close_view(ShellState& shell);

}  // namespace kova::cocoa

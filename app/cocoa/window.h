#pragma once

#include "app/cocoa/shell_state.h"

/// Ends the application with its only window.
@interface KovaWindowDelegate : NSObject <NSWindowDelegate> {
  kova::cocoa::ShellState* shell_;
}
- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell;
@end

namespace kova::cocoa {

/// The page's own background, so nothing white shows before its first paint.
NSColor* page_background();

/// Opens the window, 420x560, centred, not resizable, with the view loading the page.
void open_window(ShellState& shell);

/// Brings the window forward, out of the Dock if it was miniaturised; nothing without a window.
void present_window(ShellState& shell);

}  // namespace kova::cocoa

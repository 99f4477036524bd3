#include "app/cocoa/window.h"

#include "app/cocoa/page_loading.h"
#include "app/cocoa/web_view.h"
#include "build_config.h"

namespace {

constexpr CGFloat kWidth = 420;
constexpr CGFloat kHeight = 560;

}  // namespace

@implementation KovaWindowDelegate

- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell {
  if ((self = [super init])) shell_ = shell;
  return self;
}

// Cleared in the same pass as the close: a task posted earlier may still run after it, and
// finds no window. The application then ends (applicationShouldTerminateAfterLastWindowClosed).
- (void)windowWillClose:(NSNotification*)notification {
  kova::cocoa::ShellState& shell = *shell_;
  kova::cocoa::close_view(shell);
  shell.window.delegate = nil;
  // AppKit is still closing it: released once this event is done.
  [shell.window autorelease];
  shell.window = nil;
  [shell.window_delegate autorelease];
  shell.window_delegate = nil;
}

@end

namespace kova::cocoa {

NSColor* page_background() {
  return [NSColor colorWithSRGBRed:0x04 / 255.0 green:0x06 / 255.0 blue:0x0a / 255.0 alpha:1];
}

void open_window(ShellState& shell) {
  const NSRect content = NSMakeRect(0, 0, kWidth, kHeight);
  // No NSWindowStyleMaskResizable: the size is fixed, and AppKit greys the zoom button.
  NSWindow* window = [[NSWindow alloc]
      initWithContentRect:content
                styleMask:NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                          NSWindowStyleMaskMiniaturizable
                  backing:NSBackingStoreBuffered
                    defer:NO];
  // Ours to release, in windowWillClose:.
  window.releasedWhenClosed = NO;
  window.title = @KOVA_PRODUCT_NAME;
  // The window shows the page colour until the page's first paint.
  window.backgroundColor = page_background();
  shell.window_delegate = [[KovaWindowDelegate alloc] initWithShell:&shell];
  window.delegate = shell.window_delegate;
  shell.window = window;

  make_view(shell, content);
  window.contentView = shell.view;
  load_page(shell.view);
  [window center];
  [window makeKeyAndOrderFront:nil];
  [window makeFirstResponder:shell.view];
}

void present_window(ShellState& shell) {
  if (!shell.window) return;
  if ([shell.window isMiniaturized]) [shell.window deminiaturize:nil];
  if (@available(macOS 14, *)) {
    [NSApp activate];
  } else {
    [NSApp activateIgnoringOtherApps:YES];
  }
  [shell.window makeKeyAndOrderFront:nil];
}

}  // namespace kova::cocoa

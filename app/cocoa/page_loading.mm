#include "app/cocoa/page_loading.h"

#include <string>

#include "app/access_policy.h"
#include "app/cocoa/main_loop.h"
#include "app/cocoa/web_view.h"

namespace kova::cocoa {
namespace {

NSView* page_lost_view(const ShellState& shell, NSRect bounds) {
  NSString* text = [NSString stringWithUTF8String:shell.options->page_lost_text.c_str()];
  NSTextField* label = [NSTextField labelWithString:text];
  label.selectable = YES;
  label.alignment = NSTextAlignmentCenter;
  label.textColor = [NSColor colorWithSRGBRed:0xc9 / 255.0 green:0xd1 / 255.0 blue:0xdc / 255.0
                                        alpha:1];
  // Wrapped within the window's width less a margin, and centred in its height.
  const CGFloat margin = 32;
  const CGFloat width = NSWidth(bounds) - 2 * margin;
  label.preferredMaxLayoutWidth = width;
  [label.cell setWraps:YES];
  NSSize fit = [label.cell cellSizeForBounds:NSMakeRect(0, 0, width, NSHeight(bounds))];
  label.frame = NSMakeRect(margin, (NSHeight(bounds) - fit.height) / 2, width, fit.height);
  // The window's own background shows around it: the page's colour.
  NSView* page = [[[NSView alloc] initWithFrame:bounds] autorelease];
  [page addSubview:label];
  return page;
}

void recover_page(ShellState& shell) {
  if (!shell.view || !shell.window) return;
  if (shell.options->on_page_ended()) {
    load_page(shell.view);
    return;
  }
  NSRect bounds = [shell.window.contentView bounds];
  // The window held the view; the label takes its place at its size: the window cannot resize.
  shell.window.contentView = page_lost_view(shell, bounds);
  close_view(shell);
}

}  // namespace

void load_page(WKWebView* view) {
  std::string start = std::string(kPageOrigin) + std::string(kStartPath);
  NSURL* url = [NSURL URLWithString:[NSString stringWithUTF8String:start.c_str()]];
  [view loadRequest:[NSURLRequest requestWithURL:url]];
}

// Not from inside the delegate call: the view is still being told about its process there.
void recover_page_later(ShellState& shell) {
  post_to_main_loop([&shell] { recover_page(shell); });
}

}  // namespace kova::cocoa

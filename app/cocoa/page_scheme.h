#pragma once

#include "app/cocoa/shell_state.h"

/// Serves the page's files under its own scheme, with the content policy on every response.
@interface KovaPageSchemeHandler : NSObject <WKURLSchemeHandler> {
  kova::cocoa::ShellState* shell_;
}
- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell;
@end

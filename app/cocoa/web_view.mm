#include "app/cocoa/web_view.h"

#include <string>

#include "app/access_policy.h"
#include "app/cocoa/page_channel.h"
#include "app/cocoa/page_loading.h"
#include "app/cocoa/page_scheme.h"
#include "app/cocoa/window.h"

namespace {

std::string address_of(WKNavigationAction* action) {
  const char* url = action.request.URL.absoluteString.UTF8String;
  return url ? url : "";
}

}  // namespace

@implementation KovaWebViewDelegate

- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell {
  if ((self = [super init])) shell_ = shell;
  return self;
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  std::string url = address_of(action);
  // No target frame: a link that wants a new window, which the launcher may hand to the
  // system; this window never leaves our page.
  if (!action.targetFrame) {
    decisionHandler(WKNavigationActionPolicyCancel);
    shell_->options->on_new_window(std::move(url));
    return;
  }
  decisionHandler(kova::navigation_allowed(url) ? WKNavigationActionPolicyAllow
                                                : WKNavigationActionPolicyCancel);
}

- (void)webView:(WKWebView*)webView didStartProvisionalNavigation:(WKNavigation*)navigation {
  kova::cocoa::page_started(*shell_);
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
  kova::cocoa::page_finished(*shell_);
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  kova::cocoa::page_process_ended(*shell_);
  kova::cocoa::recover_page_later(*shell_);
}

// window.open() asks for a web view here; we never make a second one.
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)action
                    windowFeatures:(WKWindowFeatures*)features {
  shell_->options->on_new_window(address_of(action));
  return nil;
}

- (void)webViewDidClose:(WKWebView*)webView {
  if (shell_->window) [shell_->window performClose:nil];
}

// The page needs no camera or microphone; it is never prompted for (macOS 12 asks here).
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision))decisionHandler {
  decisionHandler(WKPermissionDecisionDeny);
}

@end

namespace kova::cocoa {

void make_view(ShellState& shell, NSRect frame) {
  shell.scheme_handler = [[KovaPageSchemeHandler alloc] initWithShell:&shell];
  shell.channel = [[KovaPageChannel alloc] initWithShell:&shell];
  shell.view_delegate = [[KovaWebViewDelegate alloc] initWithShell:&shell];

  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  // Nothing of ours is written to disk: no cache, cookies or local storage between runs.
  configuration.websiteDataStore = [WKWebsiteDataStore nonPersistentDataStore];
  WKUserContentController* content = make_page_channel(shell);
  configuration.userContentController = content;
  [content release];
  [configuration setURLSchemeHandler:shell.scheme_handler
                        forURLScheme:[NSString stringWithUTF8String:std::string(kPageScheme).c_str()]];
  configuration.preferences.javaScriptCanOpenWindowsAutomatically = NO;
  // Full screen has no place in a fixed 420x560 window.
  if (@available(macOS 12.3, *)) configuration.preferences.elementFullscreenEnabled = NO;

  shell.view = [[WKWebView alloc] initWithFrame:frame configuration:configuration];
  [configuration release];
  shell.view.navigationDelegate = shell.view_delegate;
  shell.view.UIDelegate = shell.view_delegate;
  if (@available(macOS 12, *)) shell.view.underPageBackgroundColor = page_background();
}

void close_view(ShellState& shell) {
  if (!shell.view) return;
  shell.view.navigationDelegate = nil;
  shell.view.UIDelegate = nil;
  close_page_channel(shell, shell.view.configuration.userContentController);
  [shell.view removeFromSuperview];
  [shell.view release];
  shell.view = nil;
  [shell.view_delegate release];
  shell.view_delegate = nil;
  [shell.channel release];
  shell.channel = nil;
  // The configuration keeps its own reference for any request still under way.
  [shell.scheme_handler release];
  shell.scheme_handler = nil;
  forget_view(shell);
}

}  // namespace kova::cocoa

#include "app/cocoa/page_channel.h"

#include <Block.h>

#include <string>
#include <utility>

#include "app/bridge.h"

namespace {

NSString* to_ns(std::string_view text) {
  return [[[NSString alloc] initWithBytes:text.data() length:text.size()
                                 encoding:NSUTF8StringEncoding] autorelease];
}

void run_script(WKWebView* view, const std::string& script) {
  [view evaluateJavaScript:to_ns(script) completionHandler:nil];
}

}  // namespace

@implementation KovaPageChannel

- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell {
  if ((self = [super init])) shell_ = shell;
  return self;
}

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler {
  // Held until the launcher answers, on this thread, exactly once. Block_copy rather than
  // -copy: GNUstep's runtime does not take blocks for objects; both are the same on macOS.
  void (^reply_block)(id, NSString*) = Block_copy(replyHandler);
  auto reply = [reply_block](std::string answer) {
    reply_block(to_ns(answer), nil);
    Block_release(reply_block);
  };
  // The script only ever posts strings; anything else is no message of ours.
  NSString* body = [message.body isKindOfClass:[NSString class]] ? message.body : @"";
  // Only our top frame speaks for the page: a frame inside it never reaches the launcher.
  if (!message.frameInfo.isMainFrame) {
    reply(kova::reply_text(kova::refused_sender()));
    return;
  }
  NSString* page = message.webView.URL.absoluteString;
  shell_->options->on_message(body.UTF8String ?: "", page.UTF8String ?: "", std::move(reply));
}

@end

namespace kova::cocoa {

WKUserContentController* make_page_channel(ShellState& shell) {
  WKUserContentController* content = [[WKUserContentController alloc] init];
  // Top frame only: frames inside it never get window.kova or the secret it closes over.
  WKUserScript* script =
      [[WKUserScript alloc] initWithSource:to_ns(shell.options->injected_script)
                             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                          forMainFrameOnly:YES];
  [content addUserScript:script];
  [script release];
  // The page's own world, where the injected script runs: it is the one that posts.
  [content addScriptMessageHandlerWithReply:shell.channel
                               contentWorld:[WKContentWorld pageWorld]
                                       name:to_ns(kMessageHandlerName)];
  return content;
}

void close_page_channel(ShellState&, WKUserContentController* content) {
  [content removeScriptMessageHandlerForName:to_ns(kMessageHandlerName)
                                contentWorld:[WKContentWorld pageWorld]];
}

namespace {

// Runs a script in the page while the window shows one.
PageMessages::RunScript in_page(ShellState& shell) {
  return [&shell](const std::string& script) { run_script(shell.view, script); };
}

}  // namespace

void page_started(ShellState& shell) { shell.page_messages.page_unloaded(); }

void page_finished(ShellState& shell) { shell.page_messages.page_loaded(in_page(shell)); }

void page_process_ended(ShellState& shell) { shell.page_messages.page_unloaded(); }

void send_notice(ShellState& shell, std::string text) {
  shell.page_messages.notify(text, shell.window && shell.view, in_page(shell));
}

void show_action(ShellState& shell, std::string progress) {
  shell.page_messages.show_action(progress, shell.window && shell.view, in_page(shell));
}

void end_action(ShellState& shell, std::string sentence, std::string status_json) {
  shell.page_messages.end_action(sentence, status_json, shell.window && shell.view, in_page(shell));
}

}  // namespace kova::cocoa

// The launcher in the Cocoa shell, with the WebKit stand-in in place of WebKit, driven line by
// line from standard input by tests/cocoa/shell_test.py; each answer is one line,
// "report <json>". It is the launcher as built for macOS, with one command of its own in front
// of the real ones: probe_echo answers its arguments and prints "echo <json>" when it runs.
//
//   window                     the window's frame, screen, title, style and colour
//   menus                      the main menu, its items and the special menus' places
//   press MENU/ITEM            performs that item of the main menu ("" is the application menu)
//   dock                       the Dock menu's titles;  dock ITEM  performs that item
//   hide | reopen | shown      orders the window out; the Dock icon's click; whether it shows
//   request URL                asks the scheme handler for URL: status, headers, body
//   message MAIN PAGE BODY     a script message from the main frame (1) or not (0) of a view
//                              showing PAGE; @SECRET@ in BODY is this launch's secret
//   navigate TARGET URL        a navigation to URL in the main frame or none (a new window)
//   open URL                   window.open(URL): whether a view came back
//   finish | end               the page finished loading; its web process ended
//   page                       the stand-in's loads and scripts, and what the window shows
//   unflushed PATH             writes a line to PATH through a stream left unflushed: only a
//                              way out that flushes every stream, the launcher's, writes it
#import <WebKit/WebKit.h>

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>

#include "app/launcher.h"

namespace {

using nlohmann::json;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void report(const json& value) { say("report " + value.dump()); }

std::string text(NSString* string) { return string ? string.UTF8String : ""; }
NSString* ns(const std::string& string) { return [NSString stringWithUTF8String:string.c_str()]; }

NSWindow* kova_window() {
  for (NSWindow* window in [NSApp windows]) {
    if ([window.title isEqualToString:@"Kova"] && [window.contentView isKindOfClass:[NSView class]] &&
        ![window isKindOfClass:[NSPanel class]] && window != [NSApp.mainMenu window]) {
      return window;
    }
  }
  return nil;
}

WKWebView* web_view() {
  id content = [kova_window() contentView];
  return [content isKindOfClass:[WKWebView class]] ? content : nil;
}

json modifiers_of(NSMenuItem* item) {
  json names = json::array();
  NSUInteger mask = item.keyEquivalentModifierMask;
  if (mask & NSEventModifierFlagCommand) names.push_back("command");
  if (mask & NSEventModifierFlagOption) names.push_back("option");
  if (mask & NSEventModifierFlagControl) names.push_back("control");
  return names;
}

json items_of(NSMenu* menu) {
  json items = json::array();
  for (NSMenuItem* item in menu.itemArray) {
    if (item.isSeparatorItem) continue;
    json entry = {{"title", text(item.title)},
                  {"action", item.action ? text(NSStringFromSelector(item.action)) : ""},
                  {"key", text(item.keyEquivalent)},
                  {"modifiers", item.keyEquivalent.length ? modifiers_of(item) : json::array()}};
    if (item.hasSubmenu) entry["submenu"] = text(item.submenu.title);
    items.push_back(entry);
  }
  return items;
}

NSMenuItem* find_item(NSMenu* menu, const std::string& title) {
  for (NSMenuItem* item in menu.itemArray) {
    if (text(item.title) == title) return item;
  }
  return nil;
}

void press(NSMenu* menu, NSMenuItem* item) {
  if (!item) return report({{"pressed", false}});
  // As when the menu opens: AppKit validates its items first.
  [menu update];
  id target = item.target ?: [NSApp targetForAction:item.action];
  std::string receiver = target ? text(NSStringFromClass([target class])) : "";
  bool enabled = item.isEnabled;
  [menu performActionForItemAtIndex:[menu indexOfItem:item]];
  report({{"pressed", true}, {"enabled", enabled}, {"receiver", receiver}});
}

std::string secret() {
  WKWebView* view = web_view();
  for (WKUserScript* script in view.configuration.userContentController.userScripts) {
    std::smatch found;
    std::string source = text(script.source);
    if (std::regex_search(source, found, std::regex("'([0-9a-f]{64})'"))) return found[1];
  }
  return "";
}

json page_facts() {
  WKWebView* view = web_view();
  json loads = json::array(), scripts = json::array();
  for (NSString* url in view.standInLoads) loads.push_back(text(url));
  for (NSString* script in view.standInScripts) scripts.push_back(text(script));
  json facts = {{"view", view != nil}, {"loads", loads}, {"scripts", scripts}};
  NSMutableArray* views = [NSMutableArray arrayWithObject:[kova_window() contentView]];
  while (views.count) {
    NSView* next = views.lastObject;
    [views removeLastObject];
    if ([next isKindOfClass:[NSTextField class]]) {
      facts["label"] = text([(NSTextField*)next stringValue]);
      facts["label_selectable"] = (bool)[(NSTextField*)next isSelectable];
    }
    [views addObjectsFromArray:next.subviews];
  }
  if (view) {
    json user_scripts = json::array();
    for (WKUserScript* script in view.configuration.userContentController.userScripts) {
      user_scripts.push_back({{"main_frame_only", (bool)script.forMainFrameOnly},
                              {"at_start", script.injectionTime ==
                                               WKUserScriptInjectionTimeAtDocumentStart}});
    }
    facts["user_scripts"] = user_scripts;
    facts["persistent_store"] = (bool)view.configuration.websiteDataStore.persistent;
    facts["windows_by_script"] = (bool)view.configuration.preferences.javaScriptCanOpenWindowsAutomatically;
    facts["full_screen"] = (bool)view.configuration.preferences.elementFullscreenEnabled;
  }
  return facts;
}

std::string hex(NSData* data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  const auto* bytes = static_cast<const unsigned char*>(data.bytes);
  for (NSUInteger i = 0; i < data.length; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

void request(const std::string& url) {
  WKWebView* view = web_view();
  id<WKURLSchemeHandler> handler =
      [view.configuration urlSchemeHandlerForURLScheme:[NSURL URLWithString:ns(url)].scheme];
  if (!handler) return report({{"handler", false}});
  WKStandInSchemeTask* task = [[[WKStandInSchemeTask alloc] initWithURL:ns(url)] autorelease];
  [handler webView:view startURLSchemeTask:task];
  NSHTTPURLResponse* response = (NSHTTPURLResponse*)task.response;
  json headers = json::object();
  for (NSString* name in response.allHeaderFields) {
    headers[text(name)] = text([response.allHeaderFields objectForKey:name]);
  }
  report({{"handler", true},
          {"finished", (bool)task.finished},
          {"status", response ? response.statusCode : 0},
          {"headers", headers},
          {"body", hex(task.data)}});
}

void message(bool main_frame, const std::string& page, std::string body) {
  WKWebView* view = web_view();
  for (auto at = body.find("@SECRET@"); at != std::string::npos; at = body.find("@SECRET@")) {
    body.replace(at, 8, secret());
  }
  [view standInShowURL:ns(page)];
  WKFrameInfo* frame = [WKFrameInfo standInMainFrame:main_frame URL:ns(page) webView:view];
  WKScriptMessage* posted = [WKScriptMessage standInBody:ns(body) name:@"kova" frame:frame];
  WKUserContentController* content = view.configuration.userContentController;
  id<WKScriptMessageHandlerWithReply> handler = [content standInHandlerNamed:@"kova"];
  if (!handler) return report({{"handler", false}});
  [handler userContentController:content
         didReceiveScriptMessage:posted
                    replyHandler:^(id reply, NSString* error) {
                      report({{"reply", text(reply)}, {"error", text(error)}});
                    }];
}

void navigate(bool main_frame, const std::string& url) {
  WKWebView* view = web_view();
  WKFrameInfo* target =
      main_frame ? [WKFrameInfo standInMainFrame:YES URL:@"kova://app/index.html" webView:view] : nil;
  __block int decision = -1;
  [view.navigationDelegate webView:view
      decidePolicyForNavigationAction:[WKNavigationAction standInRequest:ns(url) targetFrame:target]
                      decisionHandler:^(WKNavigationActionPolicy policy) {
                        decision = policy == WKNavigationActionPolicyAllow ? 1 : 0;
                      }];
  report({{"decided", decision >= 0}, {"allowed", decision == 1}});
}

void run_command(const std::string& line) {
  std::string command = line.substr(0, line.find(' '));
  std::string rest = line.size() > command.size() ? line.substr(command.size() + 1) : "";
  NSWindow* window = kova_window();
  if (command == "window") {
    NSRect frame = [window contentRectForFrameRect:window.frame];
    NSRect screen = window.screen ? window.screen.frame : [NSScreen mainScreen].frame;
    NSColor* background = [window.backgroundColor colorUsingColorSpaceName:NSCalibratedRGBColorSpace];
    report({{"open", window != nil},
            {"frame", {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}},
            {"screen", {screen.size.width, screen.size.height}},
            {"title", text(window.title)},
            {"resizable", (window.styleMask & NSWindowStyleMaskResizable) != 0},
            {"closable", (window.styleMask & NSWindowStyleMaskClosable) != 0},
            {"miniaturizable", (window.styleMask & NSWindowStyleMaskMiniaturizable) != 0},
            {"background", {background.redComponent * 255, background.greenComponent * 255,
                            background.blueComponent * 255}}});
  } else if (command == "menus") {
    json menus = json::array();
    for (NSMenuItem* holder in NSApp.mainMenu.itemArray) {
      menus.push_back({{"title", text(holder.submenu.title)}, {"items", items_of(holder.submenu)}});
    }
    report({{"menus", menus},
            {"services", text(NSApp.servicesMenu.title)},
            {"windows", text(NSApp.windowsMenu.title)},
            {"help", text(NSApp.helpMenu.title)}});
  } else if (command == "press") {
    auto slash = rest.find('/');
    NSMenuItem* holder = nil;
    for (NSMenuItem* item in NSApp.mainMenu.itemArray) {
      std::string title = text(item.submenu.title);
      if (title == rest.substr(0, slash) || (slash == 0 && item == NSApp.mainMenu.itemArray.firstObject)) {
        holder = item;
        break;
      }
    }
    press(holder.submenu, find_item(holder.submenu, rest.substr(slash + 1)));
  } else if (command == "dock") {
    NSMenu* dock = [(id<NSApplicationDelegate>)NSApp.delegate applicationDockMenu:NSApp];
    if (!rest.empty()) return press(dock, find_item(dock, rest));
    json titles = json::array();
    for (NSMenuItem* item in dock.itemArray) titles.push_back(text(item.title));
    report({{"dock", titles}});
  } else if (command == "hide") {
    [window orderOut:nil];
    report({{"hidden", true}});
  } else if (command == "reopen") {
    BOOL further = [(id<NSApplicationDelegate>)NSApp.delegate applicationShouldHandleReopen:NSApp
                                                                         hasVisibleWindows:NO];
    report({{"reopened", true}, {"default_action", (bool)further}});
  } else if (command == "shown") {
    report({{"visible", (bool)window.isVisible}, {"key", (bool)window.isKeyWindow}});
  } else if (command == "request") {
    request(rest);
  } else if (command == "message") {
    auto second = rest.find(' ', 2);
    message(rest[0] == '1', rest.substr(2, second - 2), rest.substr(second + 1));
  } else if (command == "navigate") {
    navigate(rest.starts_with("main "), rest.substr(rest.find(' ') + 1));
  } else if (command == "open") {
    WKWebView* view = web_view();
    WKWebView* opened = [view.UIDelegate webView:view
                  createWebViewWithConfiguration:view.configuration
                             forNavigationAction:[WKNavigationAction standInRequest:ns(rest)
                                                                        targetFrame:nil]
                                  windowFeatures:[[[WKWindowFeatures alloc] init] autorelease]];
    report({{"view", opened != nil}});
  } else if (command == "finish") {
    WKWebView* view = web_view();
    [view.navigationDelegate webView:view didFinishNavigation:nil];
    report({{"finished", true}});
  } else if (command == "end") {
    WKWebView* view = web_view();
    [view.navigationDelegate webViewWebContentProcessDidTerminate:view];
    report({{"ended", true}});
  } else if (command == "page") {
    report(page_facts());
  } else if (command == "unflushed") {
    FILE* stream = std::fopen(rest.c_str(), "w");
    if (stream) std::fputs("unflushed\n", stream);
    report({{"opened", stream != nullptr}});
  } else {
    report({{"unknown", line}});
  }
}

// Each command runs on the main thread, in the order given. Read from the descriptor, not
// through stdio: a thread blocked in stdin's stream holds its lock, and the launcher's way out
// flushes every stream.
void read_commands(kova::Shell& shell) {
  std::thread([&shell] {
    std::string pending;
    char chunk[4096];
    ssize_t got;
    while ((got = read(0, chunk, sizeof chunk)) > 0) {
      pending.append(chunk, static_cast<size_t>(got));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        shell.post([line] {
          NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
          run_command(line);
          [pool release];
        });
      }
    }
  }).detach();
}

void when_window_opens(kova::Shell& shell) {
  shell.post([&shell] {
    if (!kova_window()) return when_window_opens(shell);
    say("ready");
    read_commands(shell);
  });
}

}  // namespace

int main(int argc, char** argv) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  kova::Shell& shell = kova::platform_shell();
  when_window_opens(shell);
  kova::LauncherBuild build;
  build.wrap_handler = [](kova::Bridge::Handler real) -> kova::Bridge::Handler {
    return [real = std::move(real)](std::string_view request) {
      auto parsed = json::parse(request);
      if (parsed["command"] != "probe_echo") return real(request);
      say("echo " + parsed["args"].dump());
      return kova::Answer::success(parsed["args"].dump());
    };
  };
  int status = kova::run(argc, argv, build);
  [pool release];
  return status;
}

// The window shell on macOS, AppKit and WKWebView: the application, its menus, the Dock, the
// ending signals, and the Shell the launcher is handed.
#include <string>
#include <utility>

#include "app/cocoa/display_failure.h"
#include "app/cocoa/ending_signals.h"
#include "app/cocoa/main_loop.h"
#include "app/cocoa/page_channel.h"
#include "app/cocoa/shell_state.h"
#include "app/cocoa/window.h"
#include "build_config.h"

@interface KovaApplicationDelegate : NSObject <NSApplicationDelegate> {
  kova::cocoa::ShellState* shell_;
}
- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell;
@end

namespace {

NSMenuItem* add_item(NSMenu* menu, NSString* title, SEL action, NSString* key,
                     NSEventModifierFlags modifiers = NSEventModifierFlagCommand) {
  NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:title action:action keyEquivalent:key];
  item.keyEquivalentModifierMask = modifiers;
  [menu addItem:item];
  [item release];
  return item;
}

NSMenu* add_submenu(NSMenu* bar, NSString* title) {
  NSMenuItem* holder = add_item(bar, title, nullptr, @"", 0);
  NSMenu* menu = [[NSMenu alloc] initWithTitle:title];
  holder.submenu = menu;
  [menu release];
  return menu;
}

// The standard menus of a Mac application, in code: there is no nib. Items without a target go
// up the responder chain, where the web view takes the editing ones (without them Command-C and
// Command-V do nothing in the page).
NSMenu* make_main_menu(id delegate) {
  NSMenu* bar = [[[NSMenu alloc] initWithTitle:@""] autorelease];
  NSString* name = @KOVA_PRODUCT_NAME;

  NSMenu* app = add_submenu(bar, name);
  [add_item(app, [@"About " stringByAppendingString:name], @selector(showAbout:), @"") setTarget:delegate];
  [add_item(app, [@"Update " stringByAppendingString:name], @selector(updateKova:), @"") setTarget:delegate];
  [app addItem:[NSMenuItem separatorItem]];
  NSMenu* services = add_submenu(app, @"Services");
  NSApp.servicesMenu = services;
  [app addItem:[NSMenuItem separatorItem]];
  add_item(app, [@"Hide " stringByAppendingString:name], @selector(hide:), @"h");
  add_item(app, @"Hide Others", @selector(hideOtherApplications:), @"h",
           NSEventModifierFlagCommand | NSEventModifierFlagOption);
  add_item(app, @"Show All", @selector(unhideAllApplications:), @"", 0);
  [app addItem:[NSMenuItem separatorItem]];
  add_item(app, [@"Quit " stringByAppendingString:name], @selector(terminate:), @"q");

  NSMenu* file = add_submenu(bar, @"File");
  add_item(file, @"Close", @selector(performClose:), @"w");

  NSMenu* edit = add_submenu(bar, @"Edit");
  add_item(edit, @"Undo", @selector(undo:), @"z");
  add_item(edit, @"Redo", @selector(redo:), @"Z");
  [edit addItem:[NSMenuItem separatorItem]];
  add_item(edit, @"Cut", @selector(cut:), @"x");
  add_item(edit, @"Copy", @selector(copy:), @"c");
  add_item(edit, @"Paste", @selector(paste:), @"v");
  add_item(edit, @"Select All", @selector(selectAll:), @"a");

  // AppKit disables full screen for a window that cannot resize; the item stays, as on every Mac.
  NSMenu* view = add_submenu(bar, @"View");
  add_item(view, @"Enter Full Screen", @selector(toggleFullScreen:), @"f",
           NSEventModifierFlagCommand | NSEventModifierFlagControl);

  NSMenu* window = add_submenu(bar, @"Window");
  add_item(window, @"Minimize", @selector(performMiniaturize:), @"m");
  add_item(window, @"Zoom", @selector(performZoom:), @"", 0);
  [window addItem:[NSMenuItem separatorItem]];
  add_item(window, @"Bring All to Front", @selector(arrangeInFront:), @"", 0);
  NSApp.windowsMenu = window;

  NSApp.helpMenu = add_submenu(bar, @"Help");
  return bar;
}

// The Dock's menu: the desks, as the desktop entry's actions are on Linux, and the update.
NSMenu* make_dock_menu(id delegate) {
  NSMenu* dock = [[NSMenu alloc] initWithTitle:@""];
  struct Desk {
    NSString* title;
    NSString* name;
  };
  for (Desk desk : {Desk{@"Trading Terminal", @"terminal"}, Desk{@"Control", @"control"}}) {
    NSMenuItem* item = add_item(dock, desk.title, @selector(openDesk:), @"", 0);
    item.target = delegate;
    item.representedObject = desk.name;
  }
  [add_item(dock, [@"Update " stringByAppendingString:@KOVA_PRODUCT_NAME], @selector(updateKova:),
            @"", 0) setTarget:delegate];
  return dock;
}

}  // namespace

@implementation KovaApplicationDelegate

- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell {
  if ((self = [super init])) shell_ = shell;
  return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  kova::cocoa::open_window(*shell_);
  const kova::ShellOptions& options = *shell_->options;
  if (const auto& desk = options.launch.desk) options.on_desk_asked(*desk, "");
  if (options.launch.update) options.on_update_asked("");
  if (@available(macOS 14, *)) {
    [NSApp activate];
  } else {
    [NSApp activateIgnoringOtherApps:YES];
  }
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)application {
  return YES;
}

// Quit, the window closed, or an ending signal: the run loop stops and Shell::run returns, so
// the launcher ends by its own way out, with the status it owes. Letting terminate: go on would
// call exit(), running static destructors while the worker may still be inside a command.
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)application {
  [NSApp stop:nil];
  // stop: is noticed after the next event. One posted now may be discarded before run looks at
  // it (GNUstep's AppKit does so as a window closes): one more every 50 ms until run returns.
  if (!shell_->wake_timer) {
    shell_->wake_timer = [[NSTimer scheduledTimerWithTimeInterval:0.05
                                                           target:self
                                                         selector:@selector(wakeRunLoop:)
                                                         userInfo:nil
                                                          repeats:YES] retain];
    [self wakeRunLoop:nil];
  }
  return NSTerminateCancel;
}

- (void)wakeRunLoop:(NSTimer*)timer {
  [NSApp postEvent:[NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                      location:NSZeroPoint
                                 modifierFlags:0
                                     timestamp:0
                                  windowNumber:0
                                       context:nil
                                       subtype:0
                                         data1:0
                                         data2:0]
           atStart:NO];
}

// A click on the Dock icon brings the window forward, even while it shows.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)application hasVisibleWindows:(BOOL)visible {
  kova::cocoa::present_window(*shell_);
  return NO;
}

- (NSMenu*)applicationDockMenu:(NSApplication*)application {
  return shell_->dock_menu;
}

- (void)showAbout:(id)sender {
  [NSApp orderFrontStandardAboutPanelWithOptions:
             [NSDictionary dictionaryWithObjectsAndKeys:
                 @KOVA_PRODUCT_NAME, NSAboutPanelOptionApplicationName,
                 @KOVA_VERSION, NSAboutPanelOptionApplicationVersion, nil]];
}

- (void)openDesk:(NSMenuItem*)sender {
  NSString* desk = sender.representedObject;
  shell_->options->on_desk_asked(desk.UTF8String, "");
}

// As --update does on Linux; the launcher brings the window forward.
- (void)updateKova:(id)sender {
  shell_->options->on_update_asked("");
}

@end

namespace kova::cocoa {
namespace {

class CocoaShell final : public Shell {
 public:
  // A Mac application gets no toolkit options on its command line.
  void take_options(int&, char**&) override {}
  Result<void> run(int& argc, char**& argv, const ShellOptions& options) override;
  // The token is a Linux desktop's; AppKit brings the window forward without one.
  void present(const std::string&) override { present_window(state_); }
  void notify(std::string text) override { send_notice(state_, std::move(text)); }
  void show_action(std::string progress) override {
    cocoa::show_action(state_, std::move(progress));
  }
  void end_action(std::string sentence, std::string status_json) override {
    cocoa::end_action(state_, std::move(sentence), std::move(status_json));
  }
  // The system's opener brings the browser forward by itself.
  std::string launch_token() override { return {}; }
  void post(std::function<void()> task) override { post_to_main_loop(std::move(task)); }

 private:
  ShellState state_;
};

// The ending signals end the launcher through the same quit as its menu, so that its way out
// (ending an install in flight) is taken for them too.
void quit_for_signal(ShellState& shell, int signal_number) {
  if (shell.options->on_ending_signal) shell.options->on_ending_signal(signal_number);
  [NSApp terminate:nil];
}

Result<void> CocoaShell::run(int&, char**&, const ShellOptions& options) {
  if (auto failure = display_failure()) return Error{*failure};
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  state_.options = &options;
  [NSApplication sharedApplication];
  [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular];
  // Dark whatever the system's setting: the page is.
  if (NSAppearance* dark = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua]) {
    NSApp.appearance = dark;
  }
  state_.application_delegate = [[KovaApplicationDelegate alloc] initWithShell:&state_];
  NSApp.delegate = state_.application_delegate;
  NSApp.mainMenu = make_main_menu(state_.application_delegate);
  state_.dock_menu = make_dock_menu(state_.application_delegate);
  watch_ending_signals([this](int signal_number) { quit_for_signal(state_, signal_number); });
  [NSApp run];
  [state_.wake_timer invalidate];
  [state_.wake_timer release];
  state_.wake_timer = nil;
  [pool release];
  return {};
}

}  // namespace
}  // namespace kova::cocoa

namespace kova {

Shell& platform_shell() {
  static cocoa::CocoaShell shell;
  return shell;
}

}  // namespace kova

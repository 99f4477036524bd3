#pragma once
// What the Cocoa shell holds for the one window of the process, and how long each part lives.
#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <string>
#include <vector>

#include "app/page_messages.h"
#include "app/shell.h"

@class KovaApplicationDelegate, KovaPageChannel, KovaPageSchemeHandler, KovaWebViewDelegate,
    KovaWindowDelegate;

namespace kova::cocoa {

/// One per process, touched on the main thread only. It outlives everything it points at: the
/// process ends without tearing it down.
///
/// Ownership (manual reference counting): every object pointer here is retained by this state,
/// set by the room named beside it and released by that room.
/// - `window` (window.mm) is set when the window opens and cleared when it closes: a task posted
///   earlier may still run after it, and finds no window.
/// - `view` (web_view.mm) belongs to the window: cleared with it, and when the page is given up.
/// - `page_messages` counts the page loaded from a finished navigation until the next one starts,
///   its web process ends, or the view goes; what it holds meanwhile is dropped when the view goes.
struct ShellState {
  /// The launcher's options, from the start of run() to the end of the process.
  const ShellOptions* options = nullptr;
  KovaApplicationDelegate* application_delegate = nil;  // application.mm
  NSMenu* dock_menu = nil;                               // application.mm
  /// From the quit until the run loop has stopped.
  NSTimer* wake_timer = nil;                             // application.mm
  NSWindow* window = nil;                                // window.mm
  KovaWindowDelegate* window_delegate = nil;             // window.mm
  WKWebView* view = nil;                                 // web_view.mm
  KovaWebViewDelegate* view_delegate = nil;              // web_view.mm
  KovaPageSchemeHandler* scheme_handler = nil;           // web_view.mm
  KovaPageChannel* channel = nil;                        // web_view.mm
  /// Notices and the launcher's own action, held while the page loads.
  PageMessages page_messages;
};

/// The view is gone (the window closed, or the page was given up): nothing may reach it again.
inline void forget_view(ShellState& shell) {
  shell.page_messages.forget();
}

}  // namespace kova::cocoa

#include "app/cocoa/main_loop.h"

#import <Foundation/Foundation.h>

#include <utility>

// One queued task, run on a later turn of the main run loop.
@interface KovaMainLoopTask : NSObject {
 @public
  std::function<void()> task_;
}
- (void)run;
@end

@implementation KovaMainLoopTask
- (void)run {
  // Moved out first: the task may post again, or end the process.
  std::function<void()> task = std::move(task_);
  task();
}
@end

namespace kova::cocoa {

void post_to_main_loop(std::function<void()> task) {
  // Any thread: the worker has no autorelease pool of its own.
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  KovaMainLoopTask* queued = [[KovaMainLoopTask alloc] init];
  queued->task_ = std::move(task);
  // The run loop keeps the task until it has run. From the main thread itself, a timer of no
  // delay: performSelectorOnMainThread: there runs the task at once under GNUstep (macOS
  // queues it), and Shell::post must never run a task before it returns.
  if ([NSThread isMainThread]) {
    [queued performSelector:@selector(run) withObject:nil afterDelay:0];
  } else {
    [queued performSelectorOnMainThread:@selector(run) withObject:nil waitUntilDone:NO];
  }
  [queued release];
  [pool release];
}

}  // namespace kova::cocoa

// GNUstep's side of compat.h: each call does what it can here, or nothing where there is
// nothing to do (one application per process, no Dock, no appearances).
#import "compat.h"

NSString* const NSAboutPanelOptionApplicationName = @"ApplicationName";
NSString* const NSAboutPanelOptionApplicationVersion = @"ApplicationVersion";

static NSMenu* help_menu = nil;
static NSAppearance* application_appearance = nil;

@implementation NSApplication (KovaCompat)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy {
  return YES;
}
- (NSAppearance*)appearance {
  return application_appearance;
}
- (void)setAppearance:(NSAppearance*)appearance {
  [application_appearance release];
  application_appearance = [appearance retain];
}
- (NSMenu*)helpMenu {
  return help_menu;
}
- (void)setHelpMenu:(NSMenu*)menu {
  [help_menu release];
  help_menu = [menu retain];
}
- (void)activate {
  [self activateIgnoringOtherApps:YES];
}
@end

@implementation NSTextField (KovaCompat)
+ (instancetype)labelWithString:(NSString*)text {
  NSTextField* label = [[[self alloc] initWithFrame:NSZeroRect] autorelease];
  label.stringValue = text;
  // As Apple documents it: neither editable nor selectable until asked.
  label.editable = NO;
  label.selectable = NO;
  label.bezeled = NO;
  label.drawsBackground = NO;
  return label;
}
- (CGFloat)preferredMaxLayoutWidth {
  return 0;
}
- (void)setPreferredMaxLayoutWidth:(CGFloat)width {
}
@end

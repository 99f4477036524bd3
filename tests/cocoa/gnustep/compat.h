// What the shell calls that GNUstep's AppKit lacks or names otherwise, declared under Apple's
// names so the shell compiles unchanged; force-included by the GNUstep build only, never on a Mac.
#import <AppKit/AppKit.h>

enum {
  NSEventModifierFlagCommand = NSCommandKeyMask,
  NSEventModifierFlagOption = NSAlternateKeyMask,
  NSEventModifierFlagControl = NSControlKeyMask,
};
static const NSEventType NSEventTypeApplicationDefined = NSApplicationDefined;

extern NSString* const NSAboutPanelOptionApplicationName;
extern NSString* const NSAboutPanelOptionApplicationVersion;

@interface NSApplication (KovaCompat)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy;
@property(nonatomic, retain) NSAppearance* appearance;
@property(nonatomic, retain) NSMenu* helpMenu;
- (void)activate;
@end

@interface NSTextField (KovaCompat)
+ (instancetype)labelWithString:(NSString*)text;
@property CGFloat preferredMaxLayoutWidth;
@end

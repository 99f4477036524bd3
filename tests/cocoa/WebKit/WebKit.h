// A stand-in for WebKit's Cocoa API, which GNUstep lacks: the classes, protocols and methods the
// shell uses, with the names and signatures of macOS 11's public headers, so the shell compiles
// here unchanged. Behind them no web engine: the tests drive what WebKit would (a script message,
// a navigation, a request for a page file, the web process ending) and read what the shell did
// through the StandIn category at the end.
#import <AppKit/AppKit.h>

@class WKWebView, WKWebViewConfiguration, WKFrameInfo, WKContentWorld, WKUserContentController;

// The values count from zero, so Cancel is 0 and Allow is 1: a policy left zeroed refuses the
// navigation.
typedef NS_ENUM(NSInteger, WKNavigationActionPolicy) {
  WKNavigationActionPolicyCancel,
  WKNavigationActionPolicyAllow,
};

// AtDocumentStart scripts run before the page's own scripts, once the document element exists;
// AtDocumentEnd ones run after the document is parsed but perhaps before its images and other
// subresources have loaded.
typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime) {
  WKUserScriptInjectionTimeAtDocumentStart,
  WKUserScriptInjectionTimeAtDocumentEnd,
};

// One value names the whole request: a page asking for both devices gives CameraAndMicrophone (2),
// not Camera and Microphone combined as bits, so compare with == and never mask.
typedef NS_ENUM(NSInteger, WKMediaCaptureType) {
  WKMediaCaptureTypeCamera,
  WKMediaCaptureTypeMicrophone,
  WKMediaCaptureTypeCameraAndMicrophone,
};

// Zero is Prompt, not Deny: code that means to refuse has to pass WKPermissionDecisionDeny
// explicitly.
typedef NS_ENUM(NSInteger, WKPermissionDecision) {
  WKPermissionDecisionPrompt,
  WKPermissionDecisionGrant,
  WKPermissionDecisionDeny,
};

@interface WKNavigation : NSObject
@end

@interface WKWindowFeatures : NSObject
@end

@interface WKSecurityOrigin : NSObject
@property(nonatomic, readonly, copy) NSString* protocol;
@property(nonatomic, readonly, copy) NSString* host;
@property(nonatomic, readonly) NSInteger port;
@end

@interface WKFrameInfo : NSObject <NSCopying> {
 @private  // the stand-in's own
  BOOL main_;
  NSURLRequest* request_;
  WKWebView* view_;
}
// The frame adopts NSCopying because other classes here declare copy properties of this type, and
// such a property sends copy to its value.
@property(nonatomic, readonly, getter=isMainFrame) BOOL mainFrame;
@property(nonatomic, readonly, copy) NSURLRequest* request;
// Assigned, not retained: a frame doesn't keep its view alive, so read this only while the view
// exists.
@property(nonatomic, readonly, assign) WKWebView* webView;
@end

@interface WKNavigationAction : NSObject {
 @private  // the stand-in's own
  NSURLRequest* request_;
  WKFrameInfo* target_;
}
@property(nonatomic, readonly, copy) WKFrameInfo* sourceFrame;
// In WebKit this is nil when the navigation asks for a new window, such as a link with
// target=_blank. Check for nil before asking for isMainFrame, since a message to nil answers NO,
// just as a subframe does.
@property(nonatomic, readonly, copy) WKFrameInfo* targetFrame;
@property(nonatomic, readonly, copy) NSURLRequest* request;
@end

@interface WKContentWorld : NSObject
+ (WKContentWorld*)pageWorld;
+ (WKContentWorld*)defaultClientWorld;
// In WebKit, scripts in pageWorld share globals with the page's own scripts, while
// defaultClientWorld sees the same DOM but has separate globals. A handler added in one world
// isn't visible from the other.
@end

@interface WKScriptMessage : NSObject {
 @private  // the stand-in's own
  id body_;
  NSString* name_;
  WKFrameInfo* frame_;
}
// Typed id because the page decides what it posts: WebKit turns the JavaScript value into a
// string, number, date, array, dictionary or NSNull. Check the class before using it.
@property(nonatomic, readonly, copy) id body;
// Like the frame's own webView, this is an unretained pointer. The message has no variable for a
// view; the frame it holds has one.
@property(nonatomic, readonly, assign) WKWebView* webView;
@property(nonatomic, readonly, copy) WKFrameInfo* frameInfo;
@property(nonatomic, readonly, copy) NSString* name;
@property(nonatomic, readonly) WKContentWorld* world;
@end

@protocol WKScriptMessageHandlerWithReply <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler;
// In WebKit the handler must be called exactly once, at once or later. A nil errorMessage resolves
// the page's promise with reply; a non-nil one rejects it with that text, and reply is ignored.
@end

@interface WKUserScript : NSObject <NSCopying> {
 @private  // the stand-in's own
  NSString* source_;
  WKUserScriptInjectionTime time_;
  BOOL main_only_;
}
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
@property(nonatomic, readonly, copy) NSString* source;
@property(nonatomic, readonly) WKUserScriptInjectionTime injectionTime;
@property(nonatomic, readonly, getter=isForMainFrameOnly) BOOL forMainFrameOnly;
@end

@interface WKUserContentController : NSObject {
 @private  // the stand-in's own
  NSMutableArray* scripts_;
  NSMutableDictionary* handlers_;
}
// A copy property hands out an array the caller can keep: adding a script afterwards doesn't
// change an array already fetched.
@property(nonatomic, readonly, copy) NSArray<WKUserScript*>* userScripts;
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandlerWithReply:(id<WKScriptMessageHandlerWithReply>)scriptMessageHandlerWithReply
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name;
- (void)removeScriptMessageHandlerForName:(NSString*)name contentWorld:(WKContentWorld*)contentWorld;
// Removal takes both the name and the world, since WebKit registers a handler under the pair.
// WebKit also retains the handler, so an object that owns the view and is its handler forms a
// cycle until it is removed.
@end

@protocol WKURLSchemeTask <NSObject>
@property(nonatomic, readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// WebKit holds callers to an order: the response first, then data in any number of pieces, then
// one didFinish. didFailWithError: can end the task at any earlier point, and nothing may follow
// either ending.
@end

@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// After stopURLSchemeTask: the handler must not call the task again; WebKit raises an exception if
// it does. Work still under way for that task has to be dropped.
@end

@interface WKWebsiteDataStore : NSObject {
 @private  // the stand-in's own
  BOOL persistent_;
}
+ (WKWebsiteDataStore*)nonPersistentDataStore;
// Tells the two kinds of store apart: one from nonPersistentDataStore keeps cookies and caches in
// memory and writes none of them to disk.
@property(nonatomic, readonly, getter=isPersistent) BOOL persistent;
@end

@interface WKPreferences : NSObject {
 @private
  BOOL javaScriptCanOpenWindowsAutomatically;
  BOOL elementFullscreenEnabled;
}
// When YES, WebKit lets scripts call window.open without a user's click. The new window still has
// to be made by the UI delegate.
@property(nonatomic) BOOL javaScriptCanOpenWindowsAutomatically;
@property(nonatomic, getter=isElementFullscreenEnabled) BOOL elementFullscreenEnabled;
@end

@interface WKWebViewConfiguration : NSObject <NSCopying> {
 @private  // the stand-in's own
  NSMutableDictionary* scheme_handlers_;
  WKUserContentController* userContentController;
  WKWebsiteDataStore* websiteDataStore;
  WKPreferences* preferences;
}
@property(nonatomic, strong) WKUserContentController* userContentController;
@property(nonatomic, strong) WKWebsiteDataStore* websiteDataStore;
@property(nonatomic, strong) WKPreferences* preferences;
- (void)setURLSchemeHandler:(id<WKURLSchemeHandler>)urlSchemeHandler forURLScheme:(NSString*)urlScheme;
- (id<WKURLSchemeHandler>)urlSchemeHandlerForURLScheme:(NSString*)urlScheme;
// Set handlers and preferences before making the view: WebKit copies the configuration at that
// moment, so a scheme handler added later doesn't reach it. WebKit raises for a scheme it handles
// itself, such as https, and for one registered twice.
@end

@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView didStartProvisionalNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView;
// Every method here is optional, so a caller must ask respondsToSelector: first. An implementer of
// the policy method must call decisionHandler exactly once on every path, or the navigation is
// left waiting.
@end

@protocol WKUIDelegate <NSObject>
@optional
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webViewDidClose:(WKWebView*)webView;
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler;
// Returning nil from the create method means no window opens. In WebKit a returned view must have
// been made with the configuration passed in, or it raises. The media method's decisionHandler,
// like the navigation one, needs exactly one call.
@end

@interface WKWebView : NSView {
 @private  // the stand-in's own
  WKWebViewConfiguration* configuration_;
  NSURL* url_;
  NSMutableArray* loads_;
  NSMutableArray* scripts_;
  id<WKNavigationDelegate> navigationDelegate;
  id<WKUIDelegate> UIDelegate;
  NSColor* underPageBackgroundColor;
}
- (instancetype)initWithFrame:(NSRect)frame configuration:(WKWebViewConfiguration*)configuration;
@property(nonatomic, readonly, copy) WKWebViewConfiguration* configuration;
// Neither delegate is retained. Whoever sets one must keep it alive as long as the view, or set
// the property to nil first; otherwise the view is left with a dangling pointer.
@property(nonatomic, assign) id<WKNavigationDelegate> navigationDelegate;
@property(nonatomic, assign) id<WKUIDelegate> UIDelegate;
@property(nonatomic, readonly, copy) NSURL* URL;
@property(nonatomic, copy) NSColor* underPageBackgroundColor;
- (WKNavigation*)loadRequest:(NSURLRequest*)request;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:(void (^)(id result, NSError* error))completionHandler;
// In WebKit the script runs asynchronously and the completion handler comes later on the main
// thread, so code after the call can't rely on the script having run.
@end

// What the tests reach of the stand-in; WebKit itself has none of this.
@interface WKFrameInfo (StandIn)
+ (WKFrameInfo*)standInMainFrame:(BOOL)mainFrame URL:(NSString*)url webView:(WKWebView*)webView;
// The frame's properties are readonly, so this factory is how a test chooses them, for instance a
// subframe with a foreign address to try a sender check.
@end

@interface WKNavigationAction (StandIn)
+ (WKNavigationAction*)standInRequest:(NSString*)url targetFrame:(WKFrameInfo*)targetFrame;
@end

@interface WKScriptMessage (StandIn)
+ (WKScriptMessage*)standInBody:(id)body name:(NSString*)name frame:(WKFrameInfo*)frame;
@end

@interface WKUserContentController (StandIn)
- (id<WKScriptMessageHandlerWithReply>)standInHandlerNamed:(NSString*)name;
// Looks up by name alone, without a world. The test then sends the returned object the protocol's
// message itself, supplying its own reply block, as WebKit would for a page's post.
@end

/// One request for a page file, recording what the handler answered.
@interface WKStandInSchemeTask : NSObject <WKURLSchemeTask> {
 @private  // the stand-in's own
  NSURLRequest* request_;
  NSURLResponse* response_;
  NSMutableData* data_;
  BOOL finished_;
}
- (instancetype)initWithURL:(NSString*)url;
@property(nonatomic, readonly) NSURLResponse* response;
// Typed NSData though the bytes gather in a mutable object, so readers get no mutating methods.
// Check finished before treating the contents as complete.
@property(nonatomic, readonly) NSData* data;
@property(nonatomic, readonly) BOOL finished;
@end

@interface WKWebView (StandIn)
/// Every address given to loadRequest:, oldest first.
@property(nonatomic, readonly) NSArray<NSString*>* standInLoads;
/// Every script given to evaluateJavaScript:, oldest first.
@property(nonatomic, readonly) NSArray<NSString*>* standInScripts;
/// Sets URL as a finished navigation would.
- (void)standInShowURL:(NSString*)url;
@end

// The WebKit stand-in's few behaviours: it keeps what the shell hands it and answers what the
// tests ask of it. Manual reference counting, as the shell.
#import <WebKit/WebKit.h>

@implementation WKNavigation
@end

@implementation WKWindowFeatures
@end

@implementation WKSecurityOrigin
- (NSString*)protocol { return @"kova"; }
- (NSString*)host { return @"app"; }
- (NSInteger)port { return 0; }
@end

@implementation WKFrameInfo
+ (WKFrameInfo*)standInMainFrame:(BOOL)mainFrame URL:(NSString*)url webView:(WKWebView*)webView {
  WKFrameInfo* frame = [[[WKFrameInfo alloc] init] autorelease];
  frame->main_ = mainFrame;
  frame->request_ = [[NSURLRequest alloc] initWithURL:[NSURL URLWithString:url]];
  frame->view_ = webView;
  return frame;
}
- (id)copyWithZone:(NSZone*)zone { return [self retain]; }
- (BOOL)isMainFrame { return main_; }
- (NSURLRequest*)request { return request_; }
- (WKWebView*)webView { return view_; }
- (void)dealloc {
  [request_ release];
  [super dealloc];
}
@end

@implementation WKNavigationAction
+ (WKNavigationAction*)standInRequest:(NSString*)url targetFrame:(WKFrameInfo*)targetFrame {
  WKNavigationAction* action = [[[WKNavigationAction alloc] init] autorelease];
  action->request_ = [[NSURLRequest alloc] initWithURL:[NSURL URLWithString:url]];
  action->target_ = [targetFrame retain];
  return action;
}
- (WKFrameInfo*)sourceFrame { return target_; }
- (WKFrameInfo*)targetFrame { return target_; }
- (NSURLRequest*)request { return request_; }
- (void)dealloc {
  [request_ release];
  [target_ release];
  [super dealloc];
}
@end

@implementation WKContentWorld
+ (WKContentWorld*)pageWorld {
  static WKContentWorld* world = [[WKContentWorld alloc] init];
  return world;
}
+ (WKContentWorld*)defaultClientWorld {
  static WKContentWorld* world = [[WKContentWorld alloc] init];
  return world;
}
@end

@implementation WKScriptMessage
+ (WKScriptMessage*)standInBody:(id)body name:(NSString*)name frame:(WKFrameInfo*)frame {
  WKScriptMessage* message = [[[WKScriptMessage alloc] init] autorelease];
  message->body_ = [body copy];
  message->name_ = [name copy];
  message->frame_ = [frame retain];
  return message;
}
- (id)body { return body_; }
- (WKWebView*)webView { return frame_.webView; }
- (WKFrameInfo*)frameInfo { return frame_; }
- (NSString*)name { return name_; }
- (WKContentWorld*)world { return [WKContentWorld pageWorld]; }
- (void)dealloc {
  [body_ release];
  [name_ release];
  [frame_ release];
  [super dealloc];
}
@end

@implementation WKUserScript
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly {
  if ((self = [super init])) {
    source_ = [source copy];
    time_ = injectionTime;
    main_only_ = forMainFrameOnly;
  }
  return self;
}
- (id)copyWithZone:(NSZone*)zone { return [self retain]; }
- (NSString*)source { return source_; }
- (WKUserScriptInjectionTime)injectionTime { return time_; }
- (BOOL)isForMainFrameOnly { return main_only_; }
- (void)dealloc {
  [source_ release];
  [super dealloc];
}
@end

@implementation WKUserContentController
- (instancetype)init {
  if ((self = [super init])) {
    scripts_ = [[NSMutableArray alloc] init];
    handlers_ = [[NSMutableDictionary alloc] init];
  }
  return self;
}
- (NSArray*)userScripts { return [[scripts_ copy] autorelease]; }
- (void)addUserScript:(WKUserScript*)userScript { [scripts_ addObject:userScript]; }
// WebKit keeps its handlers until they are removed, as here.
- (void)addScriptMessageHandlerWithReply:(id<WKScriptMessageHandlerWithReply>)handler
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name {
  [handlers_ setObject:handler forKey:name];
}
- (void)removeScriptMessageHandlerForName:(NSString*)name contentWorld:(WKContentWorld*)world {
  [handlers_ removeObjectForKey:name];
}
- (id<WKScriptMessageHandlerWithReply>)standInHandlerNamed:(NSString*)name {
  return [handlers_ objectForKey:name];
}
- (void)dealloc {
  [scripts_ release];
  [handlers_ release];
  [super dealloc];
}
@end

@implementation WKStandInSchemeTask
- (instancetype)initWithURL:(NSString*)url {
  if ((self = [super init])) {
    request_ = [[NSURLRequest alloc] initWithURL:[NSURL URLWithString:url]];
    data_ = [[NSMutableData alloc] init];
  }
  return self;
}
- (NSURLRequest*)request { return request_; }
- (NSURLResponse*)response { return response_; }
- (NSData*)data { return data_; }
- (BOOL)finished { return finished_; }
- (void)didReceiveResponse:(NSURLResponse*)response {
  [response_ release];
  response_ = [response retain];
}
- (void)didReceiveData:(NSData*)data { [data_ appendData:data]; }
- (void)didFinish { finished_ = YES; }
- (void)didFailWithError:(NSError*)error {}
- (void)dealloc {
  [request_ release];
  [response_ release];
  [data_ release];
  [super dealloc];
}
@end

@implementation WKWebsiteDataStore
+ (WKWebsiteDataStore*)nonPersistentDataStore {
  return [[[WKWebsiteDataStore alloc] init] autorelease];
}
- (BOOL)isPersistent { return persistent_; }
@end

@implementation WKPreferences
@synthesize javaScriptCanOpenWindowsAutomatically;
@synthesize elementFullscreenEnabled;
@end

@implementation WKWebViewConfiguration
@synthesize userContentController, websiteDataStore, preferences;
- (instancetype)init {
  if ((self = [super init])) {
    scheme_handlers_ = [[NSMutableDictionary alloc] init];
    userContentController = [[WKUserContentController alloc] init];
    preferences = [[WKPreferences alloc] init];
    preferences.javaScriptCanOpenWindowsAutomatically = YES;
    preferences.elementFullscreenEnabled = YES;
  }
  return self;
}
- (id)copyWithZone:(NSZone*)zone { return [self retain]; }
- (void)setURLSchemeHandler:(id<WKURLSchemeHandler>)handler forURLScheme:(NSString*)scheme {
  [scheme_handlers_ setObject:handler forKey:scheme];
}
- (id<WKURLSchemeHandler>)urlSchemeHandlerForURLScheme:(NSString*)scheme {
  return [scheme_handlers_ objectForKey:scheme];
}
- (void)dealloc {
  [scheme_handlers_ release];
  [userContentController release];
  [websiteDataStore release];
  [preferences release];
  [super dealloc];
}
@end

@implementation WKWebView
@synthesize navigationDelegate, UIDelegate, underPageBackgroundColor;
- (instancetype)initWithFrame:(NSRect)frame configuration:(WKWebViewConfiguration*)configuration {
  if ((self = [super initWithFrame:frame])) {
    configuration_ = [configuration copy];
    loads_ = [[NSMutableArray alloc] init];
    scripts_ = [[NSMutableArray alloc] init];
  }
  return self;
}
- (WKWebViewConfiguration*)configuration { return configuration_; }
- (NSURL*)URL { return url_; }
- (WKNavigation*)loadRequest:(NSURLRequest*)request {
  [loads_ addObject:[[request URL] absoluteString]];
  return [[[WKNavigation alloc] init] autorelease];
}
- (void)evaluateJavaScript:(NSString*)script completionHandler:(void (^)(id, NSError*))handler {
  [scripts_ addObject:script];
  if (handler) handler(nil, nil);
}
- (NSArray*)standInLoads { return [[loads_ copy] autorelease]; }
- (NSArray*)standInScripts { return [[scripts_ copy] autorelease]; }
- (void)standInShowURL:(NSString*)url {
  [url_ release];
  url_ = [[NSURL alloc] initWithString:url];
}
- (void)dealloc {
  [configuration_ release];
  [url_ release];
  [loads_ release];
  [scripts_ release];
  [underPageBackgroundColor release];
  [super dealloc];
}
@end

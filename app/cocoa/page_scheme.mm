#include "app/cocoa/page_scheme.h"

#include <optional>
#include <string>

#include "app/access_policy.h"
#include "app/assets.h"

namespace {

NSString* to_ns(std::string_view text) {
  return [[[NSString alloc] initWithBytes:text.data() length:text.size()
                                 encoding:NSUTF8StringEncoding] autorelease];
}

}  // namespace

@implementation KovaPageSchemeHandler

- (instancetype)initWithShell:(kova::cocoa::ShellState*)shell {
  if ((self = [super init])) shell_ = shell;
  return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  NSURL* url = task.request.URL;
  std::optional<kova::Asset> asset;
  if (kova::is_page_address(url.absoluteString.UTF8String ?: "")) {
    // The path exactly as requested, not decoded, as on Linux: an escaped name is no file of
    // ours.
    NSURLComponents* parts = [NSURLComponents componentsWithURL:url resolvingAgainstBaseURL:NO];
    asset = kova::find_asset(shell_->options->assets, parts.percentEncodedPath.UTF8String ?: "");
  }
  NSMutableDictionary* headers = [NSMutableDictionary dictionary];
  // A header rather than a meta tag: it binds from the first byte, and a policy delivered this
  // way may also forbid framing.
  if (!shell_->options->content_policy.empty()) {
    [headers setObject:to_ns(shell_->options->content_policy) forKey:@"Content-Security-Policy"];
  }
  [headers setObject:(asset ? to_ns(asset->content_type) : @"text/plain") forKey:@"Content-Type"];
  [headers setObject:[NSString stringWithFormat:@"%zu", asset ? asset->bytes.size() : 0]
              forKey:@"Content-Length"];
  NSHTTPURLResponse* response = [[NSHTTPURLResponse alloc] initWithURL:url
                                                            statusCode:asset ? 200 : 404
                                                           HTTPVersion:@"HTTP/1.1"
                                                          headerFields:headers];
  [task didReceiveResponse:response];
  [response release];
  if (asset) {
    // The bytes live in the executable for the whole run: no copy.
    NSData* bytes = [[NSData alloc] initWithBytesNoCopy:const_cast<unsigned char*>(asset->bytes.data())
                                                 length:asset->bytes.size()
                                           freeWhenDone:NO];
    [task didReceiveData:bytes];
    [bytes release];
  }
  [task didFinish];
}

// Every answer is whole by the time start returns: nothing is left to stop.
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
}

@end

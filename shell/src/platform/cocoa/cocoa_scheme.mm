// The private scheme on macOS: a WKURLSchemeHandler over the asset table.
#include "cocoa_shell.hpp"

@interface TessaronSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithTable:(const tessaron::AssetTable*)table;
@end

@implementation TessaronSchemeHandler {
  const tessaron::AssetTable* _table;
}

- (instancetype)initWithTable:(const tessaron::AssetTable*)table {
  if ((self = [super init])) _table = table;
  return self;
}

// Every task is answered in full before this returns, so WebKit cannot stop
// one half-way and no task is ever answered after it was stopped.
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  NSURL* url = task.request.URL;
  tessaron::Answer answer = tessaron::answer_request(*_table, url.path.UTF8String ?: "");
  NSMutableDictionary* headers = [NSMutableDictionary
      dictionaryWithObject:[NSString stringWithFormat:@"%zu", answer.body.size()]
                    forKey:@"Content-Length"];
  if (!answer.content_type.empty()) {
    headers[@"Content-Type"] = [[NSString alloc] initWithBytes:answer.content_type.data()
                                                        length:answer.content_type.size()
                                                      encoding:NSUTF8StringEncoding];
  }
  [task didReceiveResponse:[[NSHTTPURLResponse alloc] initWithURL:url
                                                       statusCode:answer.status
                                                      HTTPVersion:@"HTTP/1.1"
                                                     headerFields:headers]];
  [task didReceiveData:[NSData dataWithBytes:answer.body.data() length:answer.body.size()]];
  [task didFinish];
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
}

@end

namespace tessaron::cocoa {

id<WKURLSchemeHandler> make_scheme_handler(const AssetTable& table) {
  return [[TessaronSchemeHandler alloc] initWithTable:&table];
}

}  // namespace tessaron::cocoa

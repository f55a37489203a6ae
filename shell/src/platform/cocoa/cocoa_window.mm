// The main window on macOS: one WKWebView filling an NSWindow.
#import <objc/runtime.h>

#include <string>

#include "../../navigation.hpp"
#include "cocoa_shell.hpp"

@interface TessaronWindowDelegate : NSObject <NSWindowDelegate>
@property(nonatomic, copy) void (^onClose)(void);
@end

@implementation TessaronWindowDelegate
- (void)windowWillClose:(NSNotification*)notification {
  self.onClose();
}
@end

// Keeps the page in the view (navigation.hpp): the main frame goes nowhere
// else, whether a file is dropped on the window, a link is followed or a
// script sends it away. Drops reach the page first; only the load WebKit
// would start for one the page left alone is cancelled here.
@interface TessaronNavigationGuard : NSObject <WKNavigationDelegate>
@property(nonatomic, copy) NSString* pageURL;
// Held here: a download holds its delegate only weakly.
@property(nonatomic, strong) id downloads;
@end

@implementation TessaronNavigationGuard
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  using tessaron::MainFrameNavigation;
  const char* url = action.request.URL.absoluteString.UTF8String;
  const auto where = tessaron::main_frame_navigation(url != nullptr ? url : "", self.pageURL.UTF8String);
  const bool main_frame = action.targetFrame.isMainFrame;  // NO for a new window
  if (main_frame && where == MainFrameNavigation::refused) {
    decisionHandler(WKNavigationActionPolicyCancel);
    return;
  }
  if (@available(macOS 11.3, *)) {
    // A download link downloads, as it does without a navigation delegate.
    if (action.shouldPerformDownload) {
      decisionHandler(WKNavigationActionPolicyDownload);
      return;
    }
  }
  const bool replaces_page = main_frame && where != MainFrameNavigation::allowed;
  decisionHandler(replaces_page ? WKNavigationActionPolicyCancel : WKNavigationActionPolicyAllow);
}

- (void)webView:(WKWebView*)webView
    navigationAction:(WKNavigationAction*)action
    didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  download.delegate = self.downloads;
}
@end

namespace tessaron::cocoa {
namespace {

NSString* text(std::string_view value) {
  return [[NSString alloc] initWithBytes:value.data() length:value.size() encoding:NSUTF8StringEncoding];
}

WKWebView* make_web_view(const Context& context, id<WKURLSchemeHandler> scheme) {
  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  // Nothing persists between starts: no cookies, storage or cache on disk.
  configuration.websiteDataStore = [WKWebsiteDataStore nonPersistentDataStore];
  [configuration setURLSchemeHandler:scheme forURLScheme:text(context.config.scheme)];
  WKWebView* view = [[WKWebView alloc] initWithFrame:NSZeroRect configuration:configuration];
  // Page zoom by keyboard and gesture stays off.
  view.allowsMagnification = NO;
  id<WKUIDelegate> dialogs = make_page_dialogs();
  view.UIDelegate = dialogs;
  TessaronNavigationGuard* guard = [[TessaronNavigationGuard alloc] init];
  guard.pageURL = text(config::page_url(context.config));
  guard.downloads = make_download_delegate();
  view.navigationDelegate = guard;
  // The view holds its delegates only weakly; tie them to the view.
  objc_setAssociatedObject(view, @selector(UIDelegate), dialogs, OBJC_ASSOCIATION_RETAIN);
  objc_setAssociatedObject(view, @selector(navigationDelegate), guard, OBJC_ASSOCIATION_RETAIN);
  return view;
}

}  // namespace

Result<NSWindow*> open_main_window(const Context& context, id<WKURLSchemeHandler> scheme, void (^on_close)(void)) {
  const auto& settings = context.config.main_window;
  NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable;
  if (settings.resizable) style |= NSWindowStyleMaskResizable;
  NSWindow* window = [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, settings.width, settings.height)
                                                 styleMask:style
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
  if (window == nil) return Error{"the main window cannot be created"};
  window.releasedWhenClosed = NO;
  window.title = text(settings.title);
  window.contentMinSize = NSMakeSize(settings.min_width, settings.min_height);
  window.collectionBehavior = NSWindowCollectionBehaviorFullScreenPrimary;
  const auto& background = settings.page_background;
  window.backgroundColor = [NSColor colorWithSRGBRed:background.red / 255.0
                                               green:background.green / 255.0
                                                blue:background.blue / 255.0
                                               alpha:1.0];
  window.restorable = NO;  // nothing of the window is kept between starts

  TessaronWindowDelegate* delegate = [[TessaronWindowDelegate alloc] init];
  delegate.onClose = on_close;
  window.delegate = delegate;
  // The window holds its delegate only weakly; tie it to the window.
  objc_setAssociatedObject(window, @selector(delegate), delegate, OBJC_ASSOCIATION_RETAIN);

  WKWebView* view = make_web_view(context, scheme);
  if (@available(macOS 12.0, *)) view.underPageBackgroundColor = window.backgroundColor;
  window.contentView = view;
  NSURL* start = [NSURL URLWithString:text(config::page_url(context.config))];
  if (start == nil) return Error{"the start address is not a valid URL"};
  [view loadRequest:[NSURLRequest requestWithURL:start]];

  if (settings.centred) [window center];
  [window makeKeyAndOrderFront:nil];
  // Keys go to the page from the start, as the GTK window's do.
  [window makeFirstResponder:view];
  if (settings.fullscreen_at_start) [window toggleFullScreen:nil];
  return window;
}

}  // namespace tessaron::cocoa

// The AppKit application: the menu, the main window and the event loop.
#include "../platform.hpp"
#include "cocoa_shell.hpp"

namespace tessaron::cocoa {
namespace {

// Ends [NSApp run]: stop takes effect after the next event, so post one.
void stop_app() {
  [NSApp stop:nil];
  NSEvent* wake = [NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                     location:NSZeroPoint
                                modifierFlags:0
                                    timestamp:0
                                 windowNumber:0
                                      context:nil
                                      subtype:0
                                        data1:0
                                        data2:0];
  [NSApp postEvent:wake atStart:YES];
}

class CocoaShell final : public platform::Application {
 public:
  explicit CocoaShell(const Context& context)
      : context_(context), scheme_(make_scheme_handler(context.assets)) {}

  void run_loop(std::function<void()> on_ready) override {
    dispatch_async(dispatch_get_main_queue(), ^{
      on_ready();
    });
    [NSApp run];
  }

  Result<void> open_main_window() override {
    auto window = cocoa::open_main_window(context_, scheme_, ^{
      stop_app();
    });
    if (!window) return window.error();
    window_ = *window;
    [NSApp activateIgnoringOtherApps:YES];
    return {};
  }

  void stop_loop() override { stop_app(); }

 private:
  const Context& context_;
  id<WKURLSchemeHandler> scheme_;
  NSWindow* window_ = nil;  // the one strong reference that keeps the window alive
};

}  // namespace
}  // namespace tessaron::cocoa

namespace tessaron::platform {

Result<std::unique_ptr<Application>> build_application(const Context& context, const LaunchOptions&) {
  [NSApplication sharedApplication];
  if (![NSApp setActivationPolicy:NSApplicationActivationPolicyRegular]) {
    return Error{"the application cannot become a regular application"};
  }
  [NSApp setMainMenu:cocoa::make_main_menu(context)];
  return std::unique_ptr<Application>(std::make_unique<cocoa::CocoaShell>(context));
}

}  // namespace tessaron::platform

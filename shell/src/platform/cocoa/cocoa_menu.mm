// The standard macOS application menu. Its Edit items go to the first
// responder, so Cmd+Z, Cmd+X, Cmd+C, Cmd+V and Cmd+A reach the page's fields.
#include <string>

#include "cocoa_shell.hpp"

@interface TessaronAbout : NSObject
@property(nonatomic, copy) NSString* name;
@property(nonatomic, copy) NSString* version;
- (void)show:(id)sender;
@end

@implementation TessaronAbout
- (void)show:(id)sender {
  // Name and version only: no copyright line, no build number.
  [NSApp orderFrontStandardAboutPanelWithOptions:@{
    NSAboutPanelOptionApplicationName : self.name,
    NSAboutPanelOptionApplicationVersion : self.version,
    NSAboutPanelOptionVersion : @"",
  }];
}
@end

namespace tessaron::cocoa {
namespace {

NSString* text(std::string_view value) {
  return [[NSString alloc] initWithBytes:value.data() length:value.size() encoding:NSUTF8StringEncoding];
}

NSMenu* submenu(NSMenu* bar, NSString* title) {
  NSMenuItem* heading = [bar addItemWithTitle:title action:nil keyEquivalent:@""];
  NSMenu* menu = [[NSMenu alloc] initWithTitle:title];
  heading.submenu = menu;
  return menu;
}

NSMenuItem* item(NSMenu* menu, NSString* title, SEL action, NSString* key,
                 NSEventModifierFlags modifiers = NSEventModifierFlagCommand) {
  NSMenuItem* entry = [menu addItemWithTitle:title action:action keyEquivalent:key];
  entry.keyEquivalentModifierMask = modifiers;
  return entry;
}

void separator(NSMenu* menu) { [menu addItem:[NSMenuItem separatorItem]]; }

}  // namespace

NSMenu* make_main_menu(const Context& context) {
  NSString* product = text(context.config.product_name);
  NSMenu* bar = [[NSMenu alloc] initWithTitle:@""];

  static TessaronAbout* about = [[TessaronAbout alloc] init];
  about.name = text(context.package.name);
  about.version = text(context.package.version);

  NSMenu* app = submenu(bar, product);
  item(app, [@"About " stringByAppendingString:product], @selector(show:), @"").target = about;
  separator(app);
  NSMenu* services = [[NSMenu alloc] initWithTitle:@"Services"];
  item(app, @"Services", nil, @"").submenu = services;
  NSApp.servicesMenu = services;
  separator(app);
  item(app, [@"Hide " stringByAppendingString:product], @selector(hide:), @"h");
  item(app, @"Hide Others", @selector(hideOtherApplications:), @"h",
       NSEventModifierFlagCommand | NSEventModifierFlagOption);
  separator(app);
  item(app, [@"Quit " stringByAppendingString:product], @selector(terminate:), @"q");

  NSMenu* file = submenu(bar, @"File");
  item(file, @"Close Window", @selector(performClose:), @"w");

  NSMenu* edit = submenu(bar, @"Edit");
  item(edit, @"Undo", @selector(undo:), @"z");
  item(edit, @"Redo", @selector(redo:), @"z", NSEventModifierFlagCommand | NSEventModifierFlagShift);
  separator(edit);
  item(edit, @"Cut", @selector(cut:), @"x");
  item(edit, @"Copy", @selector(copy:), @"c");
  item(edit, @"Paste", @selector(paste:), @"v");
  item(edit, @"Select All", @selector(selectAll:), @"a");

  NSMenu* view = submenu(bar, @"View");
  item(view, @"Enter Full Screen", @selector(toggleFullScreen:), @"f",
       NSEventModifierFlagCommand | NSEventModifierFlagControl);

  NSMenu* window = submenu(bar, @"Window");
  item(window, @"Minimize", @selector(performMiniaturize:), @"m");
  item(window, @"Zoom", @selector(performZoom:), @"");
  separator(window);
  item(window, @"Close Window", @selector(performClose:), @"");
  NSApp.windowsMenu = window;

  NSApp.helpMenu = submenu(bar, @"Help");
  return bar;
}

}  // namespace tessaron::cocoa

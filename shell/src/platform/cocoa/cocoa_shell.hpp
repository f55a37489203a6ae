// The pieces of the macOS layer, shared by its .mm files only.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include "../../context.hpp"
#include "../../result.hpp"

namespace tessaron::cocoa {

// The standard macOS application menu (cocoa_menu.mm).
NSMenu* make_main_menu(const Context& context);

// Answers the private scheme from the table (cocoa_scheme.mm).
id<WKURLSchemeHandler> make_scheme_handler(const AssetTable& table);

// The page's alert, confirm and file-picker dialogs (cocoa_dialogs.mm).
id<WKUIDelegate> make_page_dialogs();

// Asks where each download goes (cocoa_downloads.mm): a WKDownloadDelegate
// on macOS 11.3 and later, nil before.
id make_download_delegate();

// The main window with its web view on the start page; `on_close` runs
// when the window closes (cocoa_window.mm).
Result<NSWindow*> open_main_window(const Context& context, id<WKURLSchemeHandler> scheme, void (^on_close)(void));

}  // namespace tessaron::cocoa

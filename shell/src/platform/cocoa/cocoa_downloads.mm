// Where the page's downloads are saved on macOS, as on GTK: the save panel
// asks, proposing the page's file name cleaned (downloads.hpp), and a file
// is replaced only after the panel's own question. WKDownload, macOS 11.3.
#include <string>

#include "../../downloads.hpp"
#include "cocoa_shell.hpp"

API_AVAILABLE(macos(11.3))
@interface TessaronDownloads : NSObject <WKDownloadDelegate>
@end

@implementation TessaronDownloads

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL*))completionHandler {
  const char* suggested = suggestedFilename.UTF8String;
  const std::string name = tessaron::download_file_name(suggested != nullptr ? suggested : "");
  NSSavePanel* panel = [NSSavePanel savePanel];
  panel.nameFieldStringValue = [NSString stringWithUTF8String:name.c_str()];
  panel.directoryURL = [NSFileManager.defaultManager URLsForDirectory:NSDownloadsDirectory
                                                            inDomains:NSUserDomainMask].firstObject;
  [panel beginSheetModalForWindow:download.webView.window
                completionHandler:^(NSModalResponse answer) {
                  if (answer != NSModalResponseOK) {
                    completionHandler(nil);  // cancels the download
                    return;
                  }
                  // WKDownload fails on a file that exists; the panel has
                  // asked before choosing one.
                  [NSFileManager.defaultManager removeItemAtURL:panel.URL error:nil];
                  completionHandler(panel.URL);
                }];
}

@end

namespace tessaron::cocoa {

id make_download_delegate() {
  if (@available(macOS 11.3, *)) return [[TessaronDownloads alloc] init];
  return nil;
}

}  // namespace tessaron::cocoa

// Where the page's downloads are saved: never over a file without asking.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace tessaron::gtk {

// Every download of `web_context` asks where to save with GTK's save
// dialog, proposing the page's file name cleaned (downloads.hpp); a file
// chosen that exists is replaced only once the dialog's own question has
// been answered yes, and a dialog cancelled cancels the download.
void save_downloads_with_dialog(WebKitWebContext* web_context);

#ifdef TESSARON_AUTOMATION
// Test builds: every download goes into `folder`, without a dialog, under a
// name that nothing there has yet; one line on standard error says where
// each was saved or why it failed. `folder` must outlive the context.
void save_downloads_into(WebKitWebContext* web_context, const std::filesystem::path& folder);
#endif

}  // namespace tessaron::gtk

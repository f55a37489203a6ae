/*
 * Decides where each download goes, by a save dialog or, in automation builds, by a fixed folder.
 * Both ways work in two stages: a handler on the web context sees a download start, then connects
 * a second handler to that download which answers when WebKit asks for a destination. The dialog
 * answers later from its response signal, while the folder version answers at once and follows the
 * download to its end.
 */
#include "gtk_downloads.hpp"

#include <gtk/gtk.h>

#include <string>
#include <system_error>

#include "../../downloads.hpp"
#include "glib_ptr.hpp"

namespace tessaron::gtk {
namespace {

// WebKit may suggest no name. A string_view must not be built from null, so null becomes the empty
// name.
std::string_view suggested_name(const gchar* suggested) { return suggested != nullptr ? suggested : ""; }

GtkWindow* window_of(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  // For a view that sits in no window, gtk_widget_get_toplevel returns the topmost widget it
  // finds, hence the type check below. A null result gives the dialog no parent.
  GtkWidget* top = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  return top != nullptr && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// `download` is the reference taken when the dialog opened.
void save_where_chosen(GtkNativeDialog* dialog, gint response, gpointer download_data) {
  auto* download = static_cast<WebKitDownload*>(download_data);
  // Any response but accept, including closing the dialog, takes the cancel branch, so the
  // download is never left waiting.
  if (response == GTK_RESPONSE_ACCEPT) {
    GCharPtr uri{gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog))};
    // The dialog has asked before choosing a file that exists.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
  } else {
    webkit_download_cancel(download);
  }
  // Ends both lifetimes: the download's extra reference and the dialog's only one from creation. A
  // native chooser is not a widget that GTK destroys with its window, so without this each dialog
  // would leak.
  g_object_unref(download);
  g_object_unref(dialog);
}

// Answered later: WebKit holds the download until it has a destination or
// is cancelled.
gboolean ask_where_to_save(WebKitDownload* download, gchar* suggested, gpointer) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new("Save As", window_of(download),
                                                             GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    gtk_file_chooser_set_current_folder(chooser, downloads);
  }
  gtk_file_chooser_set_current_name(chooser, download_file_name(suggested_name(suggested)).c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The handler returns while the dialog is still open, so the download needs a reference of its
  // own until save_where_chosen runs.
  g_signal_connect(dialog, "response", G_CALLBACK(save_where_chosen), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

void ask_for_each_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(ask_where_to_save), nullptr);
}

#ifdef TESSARON_AUTOMATION
// Record of one download, shared by its two end handlers: forget_failed sets the flag and
// report_saved reads it, so a failed download is not also reported as saved.
struct SavedDownload {
  std::filesystem::path file;
  bool failed = false;
};

// A failed download leaves no file behind, not even the empty one that
// held its name.
void forget_failed(WebKitDownload*, GError* error, gpointer data) {
  auto& saved = *static_cast<SavedDownload*>(data);
  saved.failed = true;
  std::error_code ignored;
  // The error_code overload reports trouble without throwing, as an exception must not unwind
  // through GLib's C signal code.
  std::filesystem::remove(saved.file, ignored);
  g_printerr("tessaron: download failed, %s: %s\n", saved.file.c_str(), error != nullptr ? error->message : "");
}

void report_saved(WebKitDownload*, gpointer data) {
  const auto& saved = *static_cast<const SavedDownload*>(data);
  if (!saved.failed) g_printerr("tessaron: download saved %s\n", saved.file.c_str());
}

gboolean save_into_folder(WebKitDownload* download, gchar* suggested, gpointer folder_data) {
  const auto& folder = *static_cast<const std::filesystem::path*>(folder_data);
  auto file = create_unique_file(folder, suggested_name(suggested));
  if (!file) {
    g_printerr("tessaron: download refused: %s\n", file.error().message.c_str());
    // At this point neither end handler is connected, so the refusal above is the only line
    // printed and there is no file to remove.
    webkit_download_cancel(download);
    return TRUE;
  }
  // The empty file made for the name is ours to replace.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, file->c_str());
  auto* saved = new SavedDownload{*file};
  g_signal_connect(download, "failed", G_CALLBACK(forget_failed), saved);
  // "finished" comes last, after "failed" too: its closure owns the record.
  g_signal_connect_data(download, "finished", G_CALLBACK(report_saved), saved,
                        [](gpointer data, GClosure*) { delete static_cast<SavedDownload*>(data); }, GConnectFlags(0));
  return TRUE;
}

// The folder pointer passes through unchanged from save_downloads_into to save_into_folder.
// Nothing copies the path on the way.
void save_each_download_into(WebKitWebContext*, WebKitDownload* download, gpointer folder) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(save_into_folder), folder);
}
#endif

}  // namespace

void save_downloads_with_dialog(WebKitWebContext* web_context) {
  g_signal_connect(web_context, "download-started", G_CALLBACK(ask_for_each_download), nullptr);
}

#ifdef TESSARON_AUTOMATION
void save_downloads_into(WebKitWebContext* web_context, const std::filesystem::path& folder) {
  g_signal_connect(web_context, "download-started", G_CALLBACK(save_each_download_into),
                   const_cast<std::filesystem::path*>(&folder));
}
#endif

}  // namespace tessaron::gtk

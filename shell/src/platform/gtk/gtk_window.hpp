// The main window: one web view under the menu bar.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../../context.hpp"
#include "../../result.hpp"

namespace tessaron::gtk {

struct MainWindow {
  GtkWindow* window;    // owned by GTK until destroyed
  WebKitWebView* view;  // owned by the window
};

// Creates and shows the main window on the start page. A view meant for
// WebDriver must be marked so when it is made.
Result<MainWindow> create_main_window(const Context& context, WebKitWebContext* web_context,
                                      bool controlled_by_automation);

}  // namespace tessaron::gtk

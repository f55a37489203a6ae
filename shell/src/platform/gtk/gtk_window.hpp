// The main window: one web view under the menu bar.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "../../context.hpp"
#include "../../rendering.hpp"
#include "../../result.hpp"

namespace tessaron::gtk {

struct MainWindow {
  GtkWindow* window;    // owned by GTK until destroyed
  WebKitWebView* view;  // owned by the window
};

// How the main window's view is made: a view meant for WebDriver must be
// marked so then, and its compositing set before it loads.
struct ViewOptions {
  bool controlled_by_automation = false;
  Compositing compositing = Compositing::engine_default;
  std::string start_page;  // empty: the bundle's entry page
};

// Creates and shows the main window on the start page.
Result<MainWindow> create_main_window(const Context& context, WebKitWebContext* web_context,
                                      const ViewOptions& options);

}  // namespace tessaron::gtk

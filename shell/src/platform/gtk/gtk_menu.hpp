// The menu bar: the application menu and File, Edit, View, Window, Help.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../../context.hpp"

namespace tessaron::gtk {

// Builds the menu bar of `window` and installs its shortcuts on it; the Edit
// items act on the focused field of `view`.
GtkWidget* build_menu_bar(GtkWindow* window, WebKitWebView* view, const Context& context);

}  // namespace tessaron::gtk

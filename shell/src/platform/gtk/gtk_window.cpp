#include "gtk_window.hpp"

#include <string>

#include "glib_ptr.hpp"
#include "gtk_menu.hpp"

namespace tessaron::gtk {
namespace {

GObjectPtr<GdkPixbuf> icon_pixbuf(const WindowIcon& icon) {
  // The pixels are constants of the executable: no copy, nothing to free.
  return GObjectPtr<GdkPixbuf>{gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                        icon.height, icon.width * 4, nullptr, nullptr)};
}

// GTK runs a window's accelerators before the focused widget sees a key,
// which would swallow the page's Ctrl+A/C/V/Z. Give the web view every key
// first; WebKit sends back the keys the page did not take, and only those
// reach the menu's shortcuts.
gboolean deliver_key_to_page_first(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto* window = GTK_WINDOW(widget);
  if (!gtk_window_propagate_key_event(window, event)) gtk_window_activate_key(window, event);
  return TRUE;
}

void apply_window_settings(GtkWindow* window, const config::Window& settings) {
  gtk_window_set_title(window, std::string(settings.title).c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  GdkGeometry minimum{};
  minimum.min_width = settings.min_width;
  minimum.min_height = settings.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, settings.resizable);
  if (settings.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (settings.maximised_at_start) gtk_window_maximize(window);
  if (settings.fullscreen_at_start) gtk_window_fullscreen(window);
}

}  // namespace

Result<MainWindow> create_main_window(const Context& context, WebKitWebContext* web_context,
                                      bool controlled_by_automation) {
  auto icon = icon_pixbuf(context.icon);
  if (!icon) return Error{"the window icon cannot be made into an image"};

  // WebKitGTK has no keyboard zoom of its own, so page zoom by keyboard
  // stays off as long as the menu binds no zoom keys.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "is-controlled-by-automation", controlled_by_automation, nullptr));

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  apply_window_settings(window, context.config.main_window);
  gtk_window_set_icon(window, icon.get());
  gtk_window_set_default_icon(icon.get());
  g_signal_connect(window, "key-press-event", G_CALLBACK(deliver_key_to_page_first), nullptr);

  auto* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), build_menu_bar(window, view, context), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);

  webkit_web_view_load_uri(view, std::string(config::page_url(context.config)).c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return MainWindow{window, view};
}

}  // namespace tessaron::gtk

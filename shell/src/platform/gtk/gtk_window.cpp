#include "gtk_window.hpp"

#include <string>

#include "../../navigation.hpp"
#include "glib_ptr.hpp"
#include "gtk_menu.hpp"
#include "gtk_rendering.hpp"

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

// What the view's navigation guard needs; it lives as long as the view.
struct NavigationGuard {
  std::string page_url;
  bool log_refusals;  // the automation build tells its tests
};

const char* uri_of(WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  return uri != nullptr ? uri : "";
}

gboolean refuse(WebKitPolicyDecision* decision, const NavigationGuard& guard, const char* uri) {
  if (guard.log_refusals) g_printerr("tessaron: kept the page, refused %s\n", uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Keeps the page in the view (navigation.hpp). WebKitGTK does not say which
// frame a navigation action is for; the page has no frames, so all of them
// are held to the main frame's rule. A download link's target turns into a
// download before any response, so a main-frame response from outside the
// page's origin is a load that would show in place of the page.
gboolean keep_page_in_view(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           gpointer data) {
  const auto& guard = *static_cast<const NavigationGuard*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = uri_of(webkit_navigation_action_get_request(action));
    if (main_frame_navigation(uri, guard.page_url) == MainFrameNavigation::refused) return refuse(decision, guard, uri);
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = uri_of(webkit_response_policy_decision_get_request(response));
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
        main_frame_navigation(uri, guard.page_url) != MainFrameNavigation::allowed) {
      return refuse(decision, guard, uri);
    }
  }
  return FALSE;  // WebKit's own handling, which opens no new window
}

void apply_window_settings(GtkWindow* window, const config::Window& settings) {
  gtk_window_set_title(window, std::string(settings.title).c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  gtk_window_set_resizable(window, settings.resizable);
  if (settings.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (settings.maximised_at_start) gtk_window_maximize(window);
  if (settings.fullscreen_at_start) gtk_window_fullscreen(window);
}

}  // namespace

Result<MainWindow> create_main_window(const Context& context, WebKitWebContext* web_context,
                                      const ViewOptions& options) {
  auto icon = icon_pixbuf(context.icon);
  if (!icon) return Error{"the window icon cannot be made into an image"};

  // WebKitGTK has no keyboard zoom of its own, so page zoom by keyboard
  // stays off as long as the menu binds no zoom keys.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "is-controlled-by-automation", options.controlled_by_automation,
                                            nullptr));
  apply_compositing(view, options.compositing);
  // Drops reach the page first. One it leaves alone WebKit would open in
  // place of the page, as it would a link or a script sending it elsewhere;
  // the guard refuses that.
  auto* guard = new NavigationGuard{std::string(config::page_url(context.config)), options.controlled_by_automation};
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(keep_page_in_view), guard,
                        [](gpointer data, GClosure*) { delete static_cast<NavigationGuard*>(data); },
                        GConnectFlags(0));

  const auto& settings = context.config.main_window;
  const auto& background = settings.page_background;
  const GdkRGBA page_background{background.red / 255.0, background.green / 255.0, background.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &page_background);
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  apply_window_settings(window, settings);
  gtk_window_set_icon(window, icon.get());
  gtk_window_set_default_icon(icon.get());
  g_signal_connect(window, "key-press-event", G_CALLBACK(deliver_key_to_page_first), nullptr);

  // The minimum is the page's: asked of the view rather than hinted to the
  // window, so that the menu bar above it comes on top of it.
  gtk_widget_set_size_request(GTK_WIDGET(view), settings.min_width, settings.min_height);
  auto* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), build_menu_bar(window, view, context), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);

  webkit_web_view_load_uri(view, (std::string(config::page_url(context.config)) + options.start_page).c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return MainWindow{window, view};
}

}  // namespace tessaron::gtk

/*
 * Runs the main view under WebDriver. allow_automation connects a handler to the web context that
 * fires when a session starts; that handler names the application to the session and then waits
 * for its request for a view. All these steps share one AutomationTarget, which the first signal
 * connection owns.
 */
#include "gtk_automation.hpp"

#include <gtk/gtk.h>

#include <string>

namespace tessaron::gtk {
namespace {

struct AutomationTarget {
  const config::Application* app;
  // Points at the caller's view variable, not at a view: views are made from the web context, so
  // this can be set up before one exists.
  WebKitWebView* const* main_view;
  bool handed_out = false;
};

void close_view_window(WebKitWebView* view, gpointer) {
  auto* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(window)) gtk_window_close(GTK_WINDOW(window));
}

// The shell has one window: the first browsing context a session asks for
// is the main view, and there is no second.
WebKitWebView* hand_out_main_view(WebKitAutomationSession*, gpointer data) {
  auto& target = *static_cast<AutomationTarget*>(data);
  WebKitWebView* view = *target.main_view;
  // A null answer covers two cases: no view has been made yet, or it was already given out. The
  // record belongs to the context, so the flag also holds for later sessions.
  if (view == nullptr || target.handed_out) return nullptr;
  target.handed_out = true;
  g_signal_connect(view, "close", G_CALLBACK(close_view_window), nullptr);
  return view;
}

void describe_shell_to_session(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto& target = *static_cast<AutomationTarget*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(target.app->product_name).c_str());
  const auto& version = target.app->version_parts;
  webkit_application_info_set_version(info, version.major, version.minor, version.micro);
  webkit_automation_session_set_application_info(session, info);
  // The session keeps its own reference, so this drops only the one from creation.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_out_main_view), data);
}

}  // namespace

void allow_automation(WebKitWebContext* web_context, const config::Application& app, WebKitWebView* const* main_view) {
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  g_signal_connect_data(web_context, "automation-started", G_CALLBACK(describe_shell_to_session),
                        new AutomationTarget{&app, main_view},
                        [](gpointer data, GClosure*) { delete static_cast<AutomationTarget*>(data); },
                        GConnectFlags(0));
}

}  // namespace tessaron::gtk

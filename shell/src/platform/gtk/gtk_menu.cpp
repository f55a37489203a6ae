/*
 * Builds the menu bar and carries out its items. build_menu_bar creates one accelerator group for
 * the window and fills the bar through MenuBuilder, which ties each entry to a callback, a data
 * pointer and perhaps a shortcut. Callbacks get the window or an editing command as that pointer;
 * where one needs a second object, it is attached to the menu item under a string key and fetched
 * on activation.
 */
#include "gtk_menu.hpp"

#include <string>

namespace tessaron::gtk {
namespace {

// A key of 0 means no shortcut, as for Zoom. F11 is given with a key alone, which leaves the
// modifiers at 0, so it works unmodified.
struct Shortcut {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

constexpr GdkModifierType ctrl = GDK_CONTROL_MASK;
// Combining two enum values with | yields an integer in C++, so the result is cast back.
constexpr auto ctrl_shift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// Borrows the accelerator group without taking a reference, so the group must stay alive while
// entries are added. The bar starts with a floating reference, which the container it is packed
// into takes over.
class MenuBuilder {
 public:
  explicit MenuBuilder(GtkAccelGroup* shortcuts) : shortcuts_(shortcuts) {}

  GtkWidget* bar() const { return bar_; }

  GtkWidget* submenu(const char* title) {
    auto* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), shortcuts_);
    auto* heading = gtk_menu_item_new_with_mnemonic(title);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(heading), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar_), heading);
    return menu;
  }

  // The label's underscore marks the mnemonic: "Cu_t" shows as Cut with the t underlined. `data`
  // is stored as a bare pointer and must stay valid as long as the entry can be activated.
  GtkWidget* item(GtkWidget* menu, const std::string& label, GCallback on_activate, gpointer data,
                  Shortcut shortcut = {}) {
    auto* entry = gtk_menu_item_new_with_mnemonic(label.c_str());
    if (shortcut.key != 0) {
      gtk_widget_add_accelerator(entry, "activate", shortcuts_, shortcut.key, shortcut.modifiers, GTK_ACCEL_VISIBLE);
    }
    g_signal_connect(entry, "activate", on_activate, data);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    return entry;
  }

  static void separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

 private:
  GtkAccelGroup* shortcuts_;
  GtkWidget* bar_ = gtk_menu_bar_new();
};

constexpr const char* context_key = "tessaron-context";
constexpr const char* web_view_key = "tessaron-web-view";

void show_about(GtkMenuItem* item, gpointer window) {
  const auto& package = static_cast<const Context*>(g_object_get_data(G_OBJECT(item), context_key))->package;
  const std::string name(package.name);
  const std::string version(package.version);
  // No copyright line: the panel shows the name and the version only.
  gtk_show_about_dialog(GTK_WINDOW(window), "program-name", name.c_str(), "version", version.c_str(), "title",
                        ("About " + name).c_str(), nullptr);
}

// Quit and Close Window both end the loop by destroying the one window.
void quit(GtkMenuItem*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }
// Unlike quit, this only asks: the request goes through the window's delete-event, which a handler
// could turn down, and the window is destroyed by default.
void close_window(GtkMenuItem*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }
void minimise(GtkMenuItem*, gpointer window) { gtk_window_iconify(GTK_WINDOW(window)); }

// A window that is not yet realized has no GdkWindow. It then reports no state bits, so
// toggle_fullscreen treats it as not fullscreen.
GdkWindowState state_of(GtkWindow* window) {
  auto* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface != nullptr ? gdk_window_get_state(surface) : GdkWindowState(0);
}

// Asks GTK for the present state rather than keeping a flag, so the toggle stays right when the
// user or window manager has maximized the window by other means.
void toggle_zoom(GtkMenuItem*, gpointer window) {
  if (gtk_window_is_maximized(GTK_WINDOW(window))) {
    gtk_window_unmaximize(GTK_WINDOW(window));
  } else {
    gtk_window_maximize(GTK_WINDOW(window));
  }
}

void toggle_fullscreen(GtkMenuItem*, gpointer window) {
  if (state_of(GTK_WINDOW(window)) & GDK_WINDOW_STATE_FULLSCREEN) {
    gtk_window_unfullscreen(GTK_WINDOW(window));
  } else {
    gtk_window_fullscreen(GTK_WINDOW(window));
  }
}

// Runs WebKit's own editing command, named by `command`, in the focused
// field of the page.
void run_editing_command(GtkMenuItem* item, gpointer command) {
  // The callback's data slot already holds the command name, so the view comes from the item,
  // where edit_item put it.
  auto* view = WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(item), web_view_key));
  webkit_web_view_execute_editing_command(view, static_cast<const char*>(command));
}

}  // namespace

GtkWidget* build_menu_bar(GtkWindow* window, WebKitWebView* view, const Context& context) {
  auto* shortcuts = gtk_accel_group_new();
  gtk_window_add_accel_group(window, shortcuts);
  MenuBuilder menus(shortcuts);
  const std::string product(context.config.product_name);

  auto* app = menus.submenu(product.c_str());
  auto* about = menus.item(app, "About " + product, G_CALLBACK(show_about), window);
  // Only the address is kept, so `context` must outlive the menu. The const_cast is for GLib's
  // untyped pointer; show_about reads it as const again.
  g_object_set_data(G_OBJECT(about), context_key, const_cast<Context*>(&context));
  MenuBuilder::separator(app);
  menus.item(app, "_Quit " + product, G_CALLBACK(quit), window, {GDK_KEY_q, ctrl});

  auto* file = menus.submenu("_File");
  menus.item(file, "_Close Window", G_CALLBACK(close_window), window, {GDK_KEY_w, ctrl});

  auto* edit = menus.submenu("_Edit");
  auto edit_item = [&](const char* label, const char* command, Shortcut shortcut) {
    // The command names are string literals from WebKit's header, so their pointers stay valid for
    // the whole run.
    auto* entry = menus.item(edit, label, G_CALLBACK(run_editing_command), const_cast<char*>(command), shortcut);
    g_object_set_data(G_OBJECT(entry), web_view_key, view);
  };
  edit_item("_Undo", WEBKIT_EDITING_COMMAND_UNDO, {GDK_KEY_z, ctrl});
  // Redo uses the same key value as Undo and differs only in the mask: shift is stated there, not
  // by an upper-case Z.
  edit_item("_Redo", WEBKIT_EDITING_COMMAND_REDO, {GDK_KEY_z, ctrl_shift});
  MenuBuilder::separator(edit);
  edit_item("Cu_t", WEBKIT_EDITING_COMMAND_CUT, {GDK_KEY_x, ctrl});
  edit_item("_Copy", WEBKIT_EDITING_COMMAND_COPY, {GDK_KEY_c, ctrl});
  edit_item("_Paste", WEBKIT_EDITING_COMMAND_PASTE, {GDK_KEY_v, ctrl});
  edit_item("Select _All", WEBKIT_EDITING_COMMAND_SELECT_ALL, {GDK_KEY_a, ctrl});

  auto* view_menu = menus.submenu("_View");
  menus.item(view_menu, "_Fullscreen", G_CALLBACK(toggle_fullscreen), window, {GDK_KEY_F11});

  auto* window_menu = menus.submenu("_Window");
  menus.item(window_menu, "_Minimise", G_CALLBACK(minimise), window, {GDK_KEY_m, ctrl});
  menus.item(window_menu, "_Zoom", G_CALLBACK(toggle_zoom), window);
  MenuBuilder::separator(window_menu);
  // Same callback as the File entry, without a shortcut, because Ctrl+W is already bound there.
  menus.item(window_menu, "_Close Window", G_CALLBACK(close_window), window);

  menus.submenu("_Help");

  // The window took its own reference when the group was added, so the shortcuts live on with it.
  // This comes last because MenuBuilder uses the group until the final entry.
  g_object_unref(shortcuts);
  return menus.bar();
}

}  // namespace tessaron::gtk

// The GTK application: toolkit, web context and the event loop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "../platform.hpp"
#include "glib_ptr.hpp"
#include "gtk_downloads.hpp"
#include "gtk_rendering.hpp"
#include "gtk_scheme.hpp"
#include "gtk_window.hpp"
#ifdef TESSARON_AUTOMATION
#include "gtk_automation.hpp"
#endif

namespace tessaron::gtk {
namespace {

// GTK's "Cannot open display: " ends in the display's name, which is empty
// when none is set: drop the dangling colon.
std::string trimmed(std::string message) {
  while (!message.empty() && (message.back() == ' ' || message.back() == ':')) message.pop_back();
  return message;
}

// Nothing may persist between starts: no cookies, no storage, no cache on disk.
GObjectPtr<WebKitWebContext> ephemeral_web_context() {
  GObjectPtr<WebKitWebContext> web_context{webkit_web_context_new_ephemeral()};
  webkit_cookie_manager_set_accept_policy(webkit_web_context_get_cookie_manager(web_context.get()),
                                          WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);
  return web_context;
}

// WebKit's network and web processes are children of the shell and end a
// moment after their context goes. Wait for them (GLib reaps them) so that
// none outlives the shell; give up after a second rather than hang.
void wait_for_helper_processes() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD) return;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class GtkShell final : public platform::Application {
 public:
  // `options` as the build allows them: the released build's are the defaults.
  // `compositing` is still being chosen while the toolkit and the web context
  // start; the view waits for it.
  GtkShell(const Context& context, const LaunchOptions& options, std::future<Compositing> compositing)
      : context_(context),
        view_options_{.controlled_by_automation = options.allow_automation, .start_page = options.start_page},
        compositing_(std::move(compositing)),
        download_folder_(options.download_folder),
        server_{&context_.assets, view_options_.controlled_by_automation},
        web_context_(ephemeral_web_context()) {
    register_asset_scheme(web_context_.get(), context_.config, server_);
#ifdef TESSARON_AUTOMATION
    if (view_options_.controlled_by_automation) allow_automation(web_context_.get(), context_.config, &view_);
    if (!download_folder_.empty()) {
      save_downloads_into(web_context_.get(), download_folder_);
      return;
    }
#endif
    save_downloads_with_dialog(web_context_.get());
  }

  ~GtkShell() override {
    if (window_ != nullptr) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(GTK_WIDGET(window_));
    }
    web_context_.reset();
    wait_for_helper_processes();
  }

  void run_loop(std::function<void()> on_ready) override {
    on_ready_ = std::move(on_ready);
    // Ahead of every event source: the window exists before anything else
    // the loop dispatches (a WebDriver session asking for its view).
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) {
          static_cast<GtkShell*>(self)->on_ready_();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    gtk_main();
  }

  Result<void> open_main_window() override {
    // Before the view: its web process is WebKit's first use of GL, and the
    // probe must be done with its own display by then.
    view_options_.compositing = compositing_.get();
    auto created = create_main_window(context_, web_context_.get(), view_options_);
    if (!created) return created.error();
    window_ = created->window;
    view_ = created->view;
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<GtkShell*>(self)->window_closed();
                     }),
                     this);
    return {};
  }

  void stop_loop() override { gtk_main_quit(); }

 private:
  // The main window is the last window: closing it ends the loop.
  void window_closed() {
    window_ = nullptr;
    view_ = nullptr;
    gtk_main_quit();
  }

  const Context& context_;
  ViewOptions view_options_;
  std::future<Compositing> compositing_;
  std::filesystem::path download_folder_;
  SchemeServer server_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::function<void()> on_ready_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace
}  // namespace tessaron::gtk

namespace tessaron::platform {

Result<std::unique_ptr<Application>> build_application(const Context& context, const LaunchOptions& options) {
  // GTK's own files and the window's class carry the application's name.
  g_set_prgname(std::string(context.config.identifier).c_str());
  g_set_application_name(std::string(context.config.product_name).c_str());
  auto compositing = gtk::choose_compositing_for_this_machine();
  int argc = 0;
  char** argv = nullptr;
  GError* raw_error = nullptr;
  if (!gtk_init_with_args(&argc, &argv, nullptr, nullptr, nullptr, &raw_error)) {
    gtk::GErrorPtr error{raw_error};
    return Error{gtk::trimmed(gtk::message_of(error))};
  }
#ifdef TESSARON_AUTOMATION
  const LaunchOptions& allowed = options;
#else
  const LaunchOptions allowed;  // the released shell never allows automation, nor a download folder
  (void)options;
#endif
  return std::unique_ptr<Application>(std::make_unique<gtk::GtkShell>(context, allowed, std::move(compositing)));
}

}  // namespace tessaron::platform

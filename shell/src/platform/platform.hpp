// The one interface between the portable start-up sequence and the platform
// layer; gtk/ and cocoa/ implement it and the build picks one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../context.hpp"
#include "../result.hpp"

namespace tessaron {

struct LaunchOptions {
  // Test builds only: let WebDriver drive the window.
  bool allow_automation = false;
  // Test builds only: save every download into this folder without asking.
  std::filesystem::path download_folder;
  // Test builds only: open this path of the bundle instead of its entry
  // page; one the bundle lacks shows an empty page (start-up figures).
  std::string start_page;
};

namespace platform {

class Application {
 public:
  virtual ~Application() = default;

  // Runs the event loop on the calling (main) thread; `on_ready` runs once
  // the loop is running. Returns when the loop ends: Quit, the main window
  // closed, or stop_loop().
  virtual void run_loop(std::function<void()> on_ready) = 0;

  // Creates the main window with its web view on the start page.
  virtual Result<void> open_main_window() = 0;

  virtual void stop_loop() = 0;
};

// Initialises the toolkit and the web context, installs the menu. The
// context outlives the application.
Result<std::unique_ptr<Application>> build_application(const Context& context, const LaunchOptions& options);

}  // namespace platform
}  // namespace tessaron

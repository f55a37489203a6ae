// The process entry. The released shell reads no command line; of the
// environment only the diagnosis switch TESSARON_COMPOSITING (README.md),
// which the GTK layer reads. The WebDriver test build also looks for its one
// flag, the folder its tests want the downloads in and the page to open.
#include <cstdlib>
#include <string_view>

#include "app.hpp"

#ifdef TESSARON_AUTOMATION
int main(int argc, char** argv) {
  tessaron::LaunchOptions options;
  for (int i = 1; i < argc; ++i) options.allow_automation |= std::string_view(argv[i]) == "--automation";
  if (const char* folder = std::getenv("TESSARON_DOWNLOAD_DIR")) options.download_folder = folder;
  if (const char* page = std::getenv("TESSARON_START_PAGE")) options.start_page = page;
  tessaron::run(options);
}
#else
int main() { tessaron::run(); }
#endif

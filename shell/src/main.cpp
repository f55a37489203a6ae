// The process entry. The released shell reads no command line and no
// environment; only the WebDriver test build looks for its one flag and for
// the folder its tests want the downloads in.
#include <cstdlib>
#include <string_view>

#include "app.hpp"

#ifdef TESSARON_AUTOMATION
int main(int argc, char** argv) {
  tessaron::LaunchOptions options;
  for (int i = 1; i < argc; ++i) options.allow_automation |= std::string_view(argv[i]) == "--automation";
  if (const char* folder = std::getenv("TESSARON_DOWNLOAD_DIR")) options.download_folder = folder;
  tessaron::run(options);
}
#else
int main() { tessaron::run(); }
#endif

// The process entry. The released shell reads no command line; only the
// WebDriver test build looks for its one flag.
#include <string_view>

#include "app.hpp"

#ifdef TESSARON_AUTOMATION
int main(int argc, char** argv) {
  tessaron::LaunchOptions options;
  for (int i = 1; i < argc; ++i) options.allow_automation |= std::string_view(argv[i]) == "--automation";
  tessaron::run(options);
}
#else
int main() { tessaron::run(); }
#endif

// Where the devserver keeps its database when no --db is given.
#include <gtest/gtest.h>

#include <filesystem>

#include "options.hpp"

namespace tessaron {
namespace {

namespace fs = std::filesystem;

// The folder given as the first argument decides the result here: both environment values name
// usable folders, and the build's own default path still wins over them.
TEST(DefaultDatabase, RunFromItsBuildFolderItStaysInTheBuild) {
  const fs::path build_folder = fs::path(TESSARON_DEVSERVER_PATH).parent_path();
  EXPECT_EQ(database_path_for(build_folder, "/home/ann/.data", "/home/ann"), fs::path(TESSARON_DEVSERVER_DEFAULT_DB));
  // The same folder reached through a relative path is still the build's.
  EXPECT_EQ(database_path_for(fs::relative(build_folder), nullptr, nullptr), fs::path(TESSARON_DEVSERVER_DEFAULT_DB));
}

// An absolute XDG_DATA_HOME comes first, then an absolute HOME with .local/share added. An empty
// or relative value counts as unset, so "data" falls through to HOME, and with neither usable the
// result is a bare file name relative to the working directory.
TEST(DefaultDatabase, InstalledItGoesToTheUsersDataFolder) {
  struct Case {
    const char* what;
    const char* xdg_data_home;
    const char* home;
    fs::path expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", "/home/ann/.data", "/home/ann", "/home/ann/.data/tessaron-devserver/devserver.db"},
      {"only HOME", nullptr, "/home/ann", "/home/ann/.local/share/tessaron-devserver/devserver.db"},
      {"XDG_DATA_HOME empty", "", "/home/ann", "/home/ann/.local/share/tessaron-devserver/devserver.db"},
      {"XDG_DATA_HOME relative", "data", "/home/ann", "/home/ann/.local/share/tessaron-devserver/devserver.db"},
      {"neither", nullptr, nullptr, "devserver.db"},
      {"HOME relative", nullptr, "ann", "devserver.db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(database_path_for("/usr/lib/tessaron-devserver", c.xdg_data_home, c.home), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tessaron

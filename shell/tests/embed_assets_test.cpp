// The build step's refusals: a page folder it cannot make a table from
// fails the build with a message saying why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process.hpp"

namespace tessaron {
namespace {

namespace fs = std::filesystem;

// Runs the real embed_assets program on small page folders built for the purpose and checks its
// exit status, its message on standard error and that no output is left behind. PageFolder builds
// and removes the folders, and embed() starts the program on them. These constants are initialised
// from top to bottom, so fixture_dir has to stay above the icon made from it.
const fs::path fixture_dir = TESSARON_FIXTURE_DIR;
const fs::path icon_32 = fixture_dir / "assets/32x32-fixture.png";
const fs::path icon_16 = fs::path(TESSARON_FIXTURE_DIR).parent_path() / "data/icon-16x16.png";

// A temporary page folder that lives as long as the object. The constructor first clears what an
// interrupted run may have left, since stale files would change a case and copy_file() throws if
// its target exists. Names must differ between folders alive at the same time.
class PageFolder {
 public:
  explicit PageFolder(const std::string& name) : root_(fs::path(::testing::TempDir()) / ("embed-" + name)) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "assets");
  }
  ~PageFolder() { fs::remove_all(root_); }

  PageFolder& text(const std::string& path, const std::string& content) {
    std::ofstream(root_ / path, std::ios::binary) << content;
    return *this;
  }
  PageFolder& copy(const fs::path& from, const std::string& path) {
    fs::copy_file(from, root_ / path);
    return *this;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

testing::Finished embed(const fs::path& folder, const fs::path& output) {
  return testing::run_process({TESSARON_EMBED_ASSETS, folder.string(), output.string()});
}

TEST(EmbedAssets, RefusesAPageFolderItCannotMakeATableFrom) {
  // Each case breaks one requirement and meets the others, so the message can only come from that
  // one. "not-a-png" is the entry page under an icon's name: it passes the name pattern and fails
  // when read as an image.
  const struct {
    std::string name;
    std::vector<std::pair<fs::path, std::string>> icons;  // source file, asset path
    bool entry_page;
    std::string message;
  } cases[] = {
      {"no-entry-page", {{icon_32, "assets/32x32-a.png"}}, false, "no index.html in "},
      {"no-icon", {}, true, "no 32x32 icon (assets/32x32*.png) in the page folder"},
      {"icon-outside-assets", {{icon_32, "32x32-a.png"}}, true, "no 32x32 icon (assets/32x32*.png) in the page folder"},
      {"two-icons",
       {{icon_32, "assets/32x32-a.png"}, {icon_32, "assets/32x32-b.png"}},
       true,
       "more than one 32x32 icon: /assets/32x32-a.png and /assets/32x32-b.png"},
      {"wrong-size", {{icon_16, "assets/32x32-a.png"}}, true, "is 16x16, not 32x32"},
      {"not-a-png", {{fixture_dir / "index.html", "assets/32x32-a.png"}}, true, "32x32-a.png: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageFolder page(c.name);
    if (c.entry_page) page.text("index.html", "<!doctype html>");
    for (const auto& [from, to] : c.icons) page.copy(from, to);
    // Even on failure the program must not leave a partial table, which a later build step could
    // take for a finished one.
    const auto output = page.root() / "table.cpp";
    const auto finished = embed(page.root(), output);
    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.standard_error.find("embed_assets: " ), std::string::npos) << finished.standard_error;
    EXPECT_NE(finished.standard_error.find(c.message), std::string::npos) << finished.standard_error;
    EXPECT_FALSE(fs::exists(output));
  }
}

TEST(EmbedAssets, RefusesAMissingPageFolder) {
  const auto missing = fs::path(::testing::TempDir()) / "embed-missing-folder";
  // A folder left from elsewhere would defeat the test. The output goes beside the missing folder,
  // not into it, so its own parent exists.
  fs::remove_all(missing);
  const auto finished = embed(missing, missing.string() + ".cpp");
  EXPECT_EQ(finished.status, 1);
  EXPECT_NE(finished.standard_error.find("does not exist"), std::string::npos) << finished.standard_error;
}

}  // namespace
}  // namespace tessaron

// A download's name: the page's suggestion cleaned of paths and hidden
// characters, and a fresh numbered name when the folder has it already.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "downloads.hpp"

namespace tessaron {
namespace {

namespace fs = std::filesystem;

// Checks the path from a suggested name to a file on disk: the suggestion is cleaned and
// shortened, numbered if need be, and the file is created in the folder. The first tests work on
// strings alone; those of the CreateUniqueFile fixture use a real temporary folder, since links,
// directories and racing threads only matter there. Cleaning is tested again through
// create_unique_file(), which takes the raw suggestion.
struct NameCase {
  std::string_view suggested;
  std::string_view expected;
};

TEST(DownloadFileName, KeepsOnlyAVisibleNameOfItsOwn) {
  // The last non-empty path component is chosen before its dots are stripped, so "a/..." ends as
  // "download" and not as "a". The null-byte case gives its length, 12, because a plain literal
  // would end at the null. The literal after \x7f is split so that the "de" of "del" is not read
  // as more hex digits.
  const NameCase cases[] = {
      {"report.txt", "report.txt"},
      {"Player report 2024-05-01.pdf", "Player report 2024-05-01.pdf"},
      {"Résumé – Müller.docx", "Résumé – Müller.docx"},
      {"archive.tar.gz", "archive.tar.gz"},
      {"README", "README"},
      // Directories, either separator, absolute or climbing out.
      {"../../.ssh/authorized_keys", "authorized_keys"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\staff\\evil.exe", "evil.exe"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"mixed/path\\name.log", "name.log"},
      {"logs/", "logs"},
      {"logs//\\", "logs"},
      // Leading dots or spaces would hide the file or make it odd to find.
      {".bashrc", "bashrc"},
      {"...profile", "profile"},
      {" . .hidden", "hidden"},
      {"name.txt  ", "name.txt"},
      {"dir/.env", "env"},
      // Control and direction-changing characters, malformed UTF-8.
      {"line\nbreak\r.txt", "linebreak.txt"},
      {std::string_view("nul\0byte.txt", 12), "nulbyte.txt"},
      {"tab\t\x7f" "del.txt", "tabdel.txt"},
      {"c1\xc2\x85.txt", "c1.txt"},
      {"invoice\xe2\x80\xaetxt.exe", "invoicetxt.exe"},
      {"isolate\xe2\x81\xa6x\xe2\x81\xa9.txt", "isolatex.txt"},
      {"bad\xff\xfe.txt", "bad.txt"},
      {"overlong\xc0\xaf.txt", "overlong.txt"},
      {"surrogate\xed\xa0\x80.txt", "surrogate.txt"},
      {"cut\xe2\x82", "cut"},
      {"beyond\xf8\x88\x80\x80\x80.txt", "beyond.txt"},
      {"emoji \xf0\x9f\x93\x84.txt", "emoji \xf0\x9f\x93\x84.txt"},
      // Nothing left: the default name.
      {"", "download"},
      {"/", "download"},
      {"..", "download"},
      {"a/...", "download"},
      {"\x01\x02", "download"},
      {"   ", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(download_file_name(c.suggested), c.expected) << "suggested: " << c.suggested;
}

TEST(DownloadFileName, ShortensALongNameKeepingItsExtensionAndWholeCharacters) {
  const std::string long_stem(300, 'a');
  // The extension counts towards the limit, so the stem gives up four bytes for ".pdf".
  EXPECT_EQ(download_file_name(long_stem + ".pdf"), std::string(max_download_name_bytes - 4, 'a') + ".pdf");
  EXPECT_EQ(download_file_name(long_stem), std::string(max_download_name_bytes, 'a'));
  // An "extension" too long to be one is cut with the rest.
  EXPECT_EQ(download_file_name("x." + long_stem), "x." + std::string(max_download_name_bytes - 2, 'a'));

  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "\xc3\xa9";  // é, two bytes each
  const auto shortened = download_file_name("a" + accents + ".txt");
  EXPECT_LE(shortened.size(), max_download_name_bytes);
  // The leading "a" and ".txt" leave max_download_name_bytes - 5 bytes for the accents. With an
  // even limit that is an odd number, so the last byte stays unused rather than holding half an é.
  EXPECT_EQ(shortened, "a" + accents.substr(0, max_download_name_bytes - 6) + ".txt") << "no é cut in half";
}

TEST(NumberedName, NumbersBeforeTheExtension) {
  struct Case {
    std::string_view name;
    unsigned n;
    std::string_view expected;
  };
  // Zero means the name as it is. Only the last extension is set apart, hence "archive.tar
  // (2).gz", and a final dot counts as an empty extension.
  const Case cases[] = {
      {"report.txt", 0, "report.txt"},   {"report.txt", 1, "report (1).txt"},
      {"report.txt", 12, "report (12).txt"}, {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"README", 3, "README (3)"},       {"trailing.", 1, "trailing (1)."},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_name(c.name, c.n), c.expected) << c.name << " #" << c.n;
}

// Gives each test a new empty folder and deletes it with its contents afterwards, so the expected
// numbers do not depend on other tests or earlier runs.
class CreateUniqueFile : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char pattern[] = "/tmp/tessaron-downloads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The stream is a temporary, so the file is closed, and its bytes written out, by the end of the
  // statement.
  void write(const fs::path& name, std::string_view bytes) { std::ofstream(folder_ / name) << bytes; }

  std::string read(const fs::path& name) {
    std::ifstream in(folder_ / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::set<std::string> names() {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.insert(entry.path().filename().string());
    return found;
  }

  fs::path folder_;
};

TEST_F(CreateUniqueFile, TakesTheNextFreeNumberAndLeavesEveryFileThereAlone) {
  write("report.txt", "first");
  write("report (1).txt", "second");
  write("report (3).txt", "fourth");

  const auto made = create_unique_file(folder_, "report.txt");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, folder_ / "report (2).txt");
  EXPECT_TRUE(fs::is_regular_file(*made));
  // The name is claimed by creating the file, empty, for the download to fill later.
  EXPECT_EQ(fs::file_size(*made), 0u);
  EXPECT_EQ(read("report.txt"), "first");
  EXPECT_EQ(read("report (1).txt"), "second");
  EXPECT_EQ(read("report (3).txt"), "fourth");

  const auto next = create_unique_file(folder_, "report.txt");
  ASSERT_TRUE(next) << next.error().message;
  // The gap at 2 was filled by the first call and 3 was there from the start, so the search goes
  // on to 4.
  EXPECT_EQ(*next, folder_ / "report (4).txt");
}

TEST_F(CreateUniqueFile, StaysInTheFolderUnderTheCleanedName) {
  const auto made = create_unique_file(folder_, "../../escape.txt");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, folder_ / "escape.txt");
  const auto unnamed = create_unique_file(folder_, "");
  ASSERT_TRUE(unnamed) << unnamed.error().message;
  EXPECT_EQ(*unnamed, folder_ / "download");
}

TEST_F(CreateUniqueFile, NeverFollowsALinkOrReusesADirectoryOfThatName) {
  const fs::path outside = folder_ / "outside";
  fs::create_directory(outside);
  // fs::exists() follows links and would call this name free, and a plain open for writing would
  // create the target outside. The link therefore has to count as taken, as does the directory
  // under number 1, which leaves 2.
  fs::create_symlink(outside / "target.txt", folder_ / "report.txt");  // dangling
  fs::create_directory(folder_ / "report (1).txt");

  const auto made = create_unique_file(folder_, "report.txt");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, folder_ / "report (2).txt");
  EXPECT_FALSE(fs::exists(outside / "target.txt")) << "the link's target was created";
}

TEST_F(CreateUniqueFile, GivesRacingDownloadsOfOneNameAFileEach) {
  constexpr int threads = 8;
  constexpr int per_thread = 25;
  std::vector<std::vector<fs::path>> made(threads);
  std::vector<std::jthread> racers;
  for (int t = 0; t < threads; ++t) {
    // Each thread appends only to its own vector, so the results need no lock.
    racers.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        if (auto path = create_unique_file(folder_, "report.txt")) made[t].push_back(*path);
      }
    });
  }
  racers.clear();  // joins

  std::set<fs::path> distinct;
  for (const auto& paths : made) {
    // Failed calls are not recorded, so a short list here means that some call returned an error.
    EXPECT_EQ(paths.size(), per_thread);
    distinct.insert(paths.begin(), paths.end());
  }
  EXPECT_EQ(distinct.size(), threads * per_thread) << "two downloads were given the same file";
  EXPECT_EQ(names().size(), threads * per_thread);
  EXPECT_TRUE(names().contains("report.txt"));
  // 8 * 25 = 200 files: the plain name and the numbers 1 to 199. Finding exactly 200 names, up to
  // 199, shows that the race left no stray files.
  EXPECT_TRUE(names().contains("report (199).txt"));
}

TEST_F(CreateUniqueFile, SaysWhyWhenTheFolderCannotTakeTheFile) {
  // The folder is not created on demand, and the error names the full path as well as the system's
  // reason.
  const auto missing = create_unique_file(folder_ / "missing", "report.txt");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("missing/report.txt"), std::string::npos) << missing.error().message;
  EXPECT_NE(missing.error().message.find("No such file"), std::string::npos) << missing.error().message;
}

}  // namespace
}  // namespace tessaron

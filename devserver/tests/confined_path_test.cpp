// The path resolver against a corpus of names a request could send, with the
// kernel's openat2 and with the component walk used where the kernel has none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "confined_path.hpp"

namespace tessaron {
namespace {

namespace fs = std::filesystem;
using Reason = PathRefused::Reason;
using Lookup = ConfinedRoot::Lookup;

// Builds a small tree in the temporary directory and asks a ConfinedRoot over its directory "a"
// for paths that stay inside, climb out or pass through links. The fixture takes the lookup as its
// parameter, so both lookups have to give the same result for each case. For opens, outcome turns
// the file's text or the refusal into a short string that a table can compare; the parent test
// uses the returned directory with openat and unlinkat. Every test gets a fresh tree, so one may
// create and delete in it without disturbing another.
std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  // Ends at the end of the file and on an error alike. Reading a directory fails with EISDIR, so
  // the text stays empty, which outcome relies on.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The temporary stream is closed at the end of the statement, so the text is in the file when this
// returns.
void write_file(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string repeated(const std::string& part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// /tmp/…/a is the root; /tmp/…/ab beside it shares its prefix.
class ConfinedPaths : public ::testing::TestWithParam<Lookup> {
 protected:
  // The random number keeps test processes that run at the same time out of each other's trees.
  ConfinedPaths() : top_(fs::temp_directory_path() / ("tessaron-confined-" + std::to_string(std::random_device()()))) {
    const auto root = top_ / "a";
    fs::create_directories(root / "docs" / "deep");
    fs::create_directories(top_ / "ab");
    write_file(root / "readme.txt", "readme");
    write_file(root / "docs" / "guide.txt", "guide");
    // The name is these six characters; if it were decoded, it would become ".." and the open
    // would count as an escape.
    write_file(root / "%2e%2e", "literal");
    write_file(top_ / "ab" / "secret.txt", "secret");
    fs::create_directory_symlink("/etc", root / "etc-link");
    // A relative target counts from the directory holding the link, so this one leads from the
    // root to the "ab" beside it.
    fs::create_directory_symlink("../ab", root / "sibling");
    fs::create_directory_symlink(top_ / "ab", root / "sibling-absolute");
    fs::create_directory_symlink("docs", root / "inside-link");
    fs::create_symlink("readme.txt", root / "readme-link");
  }
  // remove_all deletes symbolic links without following them, so the target of etc-link stays
  // untouched.
  ~ConfinedPaths() override { fs::remove_all(top_); }

  ConfinedRoot root() const { return ConfinedRoot(top_ / "a", GetParam()); }

  // The file's text, "<dir>" for a directory, or what refused it.
  std::string outcome(std::string_view relative) const {
    try {
      const auto fd = root().open(relative, O_RDONLY);
      const auto text = read_all(fd.get());
      // An empty file would look like a directory here, so each file the fixture writes needs some
      // text.
      return text.empty() ? "<dir>" : text;
    } catch (const PathRefused& refusal) {
      switch (refusal.reason) {
        case Reason::invalid: return "!invalid";
        case Reason::escapes: return "!escapes";
        case Reason::symlink: return "!symlink";
        case Reason::not_found: return "!not_found";
        case Reason::not_directory: return "!not_directory";
        // No case expects this reason; the message is added so that a failed comparison shows what
        // went wrong.
        case Reason::system: return "!system " + std::string(refusal.what());
      }
      return "!?";
    }
  }

  // The parent of the root, not the root itself, so that removing it also clears the neighbour
  // "ab".
  fs::path top_;
};

TEST_P(ConfinedPaths, OpenStaysBeneathTheRootAndFollowsNoLink) {
  struct Case {
    std::string path;
    std::string expected;
  };
  // Climbing is judged step by step: "docs/deep/../../../a/readme.txt" goes to depth 2, then 1, 0
  // and -1, and is refused although it would end inside again. The explicit 15 keeps the NUL,
  // which would otherwise end the string. 520 rounds of 8 bytes plus 10 make 4170, past Linux's
  // path limit of 4096, and a single name may have 255 bytes, so 256 is invalid while 255 is
  // merely not found.
  const Case cases[] = {
      {"readme.txt", "readme"},
      {"docs/guide.txt", "guide"},
      {"docs//guide.txt", "guide"},
      {"./docs/./guide.txt", "guide"},
      {"docs/deep/../guide.txt", "guide"},
      {"docs/../readme.txt", "readme"},
      {"", "<dir>"},
      {".", "<dir>"},
      {"docs/", "<dir>"},
      {"%2e%2e", "literal"},  // taken literally, not decoded
      {"..%2f..%2fab%2fsecret.txt", "!not_found"},
      {"..\\ab\\secret.txt", "!not_found"},
      {"nothing.txt", "!not_found"},
      {"readme.txt/more", "!not_directory"},
      {"/etc/passwd", "!invalid"},
      {"//etc/passwd", "!invalid"},
      {std::string("docs\0/guide.txt", 15), "!invalid"},
      {"..", "!escapes"},
      {"../ab/secret.txt", "!escapes"},
      {"a/../../b", "!escapes"},
      {"docs/../../ab/secret.txt", "!escapes"},
      {"docs/deep/../../../a/readme.txt", "!escapes"},
      {"etc-link/passwd", "!symlink"},
      {"etc-link", "!symlink"},
      {"sibling/secret.txt", "!symlink"},           // ../ab: the prefix trap
      {"sibling-absolute/secret.txt", "!symlink"},  // /tmp/…/ab
      {"inside-link/guide.txt", "!symlink"},        // even a link that stays inside
      {"readme-link", "!symlink"},
      {repeated("docs/../", 500) + "readme.txt", "readme"},  // 4010 bytes
      {repeated("docs/../", 520) + "readme.txt", "!invalid"},
      {"docs/" + std::string(256, 'n'), "!invalid"},
      {"docs/" + std::string(255, 'n'), "!not_found"},
  };
  // Only the first 60 characters are shown, as some paths run to thousands of bytes.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.path), c.expected) << "\"" << c.path.substr(0, 60) << "\"";
}

TEST_P(ConfinedPaths, ParentGivesTheDirectoryAndTheLastNameForCreateRenameAndDelete) {
  const auto confined = root();
  {
    auto made = confined.parent("docs/deep/new.txt");
    EXPECT_EQ(made.name, "new.txt");
    // The file is created relative to the directory already opened, so the path is not walked a
    // second time. O_EXCL makes the call fail if the name is already there.
    const FileDescriptor file(::openat(made.directory.get(), made.name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs::exists(top_ / "a" / "docs" / "deep" / "new.txt"));
  }
  {
    // The last name is not followed: deleting the link leaves /etc alone.
    auto link = confined.parent("etc-link");
    EXPECT_EQ(link.name, "etc-link");
    EXPECT_EQ(::unlinkat(link.directory.get(), link.name.c_str(), 0), 0);
    EXPECT_FALSE(fs::is_symlink(top_ / "a" / "etc-link"));
    EXPECT_TRUE(fs::exists("/etc"));
  }
  struct Refusal {
    std::string path;
    Reason reason;
  };
  // An empty path, "." and "docs/.." give no last name to create or delete. In "missing/x" the
  // directory part has to exist, whereas a last name need not, as new.txt above shows.
  const Refusal refusals[] = {{"", Reason::invalid},          {".", Reason::invalid},
                              {"docs/..", Reason::invalid},   {"/tmp/x", Reason::invalid},
                              {"../ab/x", Reason::escapes},   {"sibling/x", Reason::symlink},
                              {"inside-link/x", Reason::symlink}, {"missing/x", Reason::not_found}};
  for (const auto& refusal : refusals) {
    try {
      confined.parent(refusal.path);
      ADD_FAILURE() << refusal.path << " was not refused";
    } catch (const PathRefused& refused) {
      EXPECT_EQ(refused.reason, refusal.reason) << refusal.path << ": " << refused.what();
    }
  }
}

// The generator ends the test names in Kernel or Walk, so a failure tells which lookup it came
// from.
INSTANTIATE_TEST_SUITE_P(Lookups, ConfinedPaths, ::testing::Values(Lookup::automatic, Lookup::component_walk),
                         [](const auto& info) { return info.param == Lookup::automatic ? "Kernel" : "Walk"; });

}  // namespace
}  // namespace tessaron

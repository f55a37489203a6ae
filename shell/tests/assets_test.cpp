// The asset table generated from tests/fixture, and how requests are
// answered from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "assets.hpp"
#include "embedded.hpp"

namespace tessaron {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Checks the generated bundle against the files on disk, going from raw lookups up to whole
// answers. The fixture folder is the reference: its files are read back at run time and compared
// with the table's paths, sizes and decompressed bytes. Most tests share the one table that
// table() builds. Those that need a damaged stream, entries out of range or a first decompression
// still to come build their own, so the shared table stays usable. The last test covers the
// embedded window icon, which does not go through the table.
const fs::path fixture_dir = TESSARON_FIXTURE_DIR;

// Asset paths start with a slash, and joining an absolute path would replace fixture_dir
// altogether, so relative_path() drops the slash first. A file that cannot be opened fails the
// test but still returns, with no bytes.
Bytes fixture_bytes(std::string_view asset_path) {
  std::ifstream in(fixture_dir / fs::path(asset_path).relative_path(), std::ios::binary);
  EXPECT_TRUE(in) << asset_path;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Directory iteration has no fixed order, so the paths are sorted. generic_string() keeps forward
// slashes on any platform, as the asset paths have them.
std::vector<std::string> fixture_asset_paths() {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(fixture_dir)) {
    if (entry.is_regular_file()) paths.push_back("/" + entry.path().lexically_relative(fixture_dir).generic_string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Built on first use and then kept, so tests in this process share one table and whatever it has
// already decompressed.
const AssetTable& table() {
  static const AssetTable fixture{embedded::bundle()};
  return fixture;
}

TEST(AssetTable, HoldsEveryFileOfThePageFolderUnderItsPath) {
  std::vector<std::string> keys;
  for (const auto& entry : table().entries()) keys.emplace_back(entry.path);
  // Compares the lists in order, so the table must also keep its entries sorted by path, not
  // merely hold the same set.
  EXPECT_EQ(keys, fixture_asset_paths());
}

TEST(AssetTable, EveryEntryDecompressesToExactlyItsFilesBytes) {
  for (const auto& entry : table().entries()) {
    SCOPED_TRACE(std::string(entry.path));
    const Bytes expected = fixture_bytes(entry.path);
    EXPECT_EQ(entry.plain_size, expected.size());
    auto plain = table().plain(entry);
    ASSERT_TRUE(plain) << plain.error().message;
    EXPECT_EQ(Bytes(plain->begin(), plain->end()), expected);
  }
}

TEST(AssetTable, LookupsAreExact) {
  EXPECT_NE(table().find("/index.html"), nullptr);
  EXPECT_NE(table().find("/assets/nested/empty.txt"), nullptr);
  // find() does no tidying of its own. "//index.html" misses here, though asset_path_for() turns
  // that same request into "/index.html".
  for (const char* near_miss : {"index.html", "//index.html", "/index.html/", "/INDEX.HTML", "/index.htm", "/assets",
                                "/assets/", "/assets/nested", "/assets/app-fixture.js\n", ""}) {
    EXPECT_EQ(table().find(near_miss), nullptr) << '"' << near_miss << '"';
  }
}

TEST(AssetPath, HasOneLeadingSlashAndDefaultsToTheEntryPage) {
  // Leading slashes collapse to one and an empty rest becomes the entry page, but a trailing slash
  // stays: "/assets/" is not mapped to an index page below it.
  const std::pair<const char*, const char*> cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"//", "/index.html"},
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"//assets/app.js", "/assets/app.js"},
      {"assets/app.js", "/assets/app.js"},
      {"/assets/", "/assets/"},
  };
  for (const auto& [request, expected] : cases) EXPECT_EQ(asset_path_for(request), expected) << '"' << request << '"';
}

TEST(Serving, TheRootTheEmptyPathAndIndexHtmlAnswerTheEntryPage) {
  const Bytes entry_page = fixture_bytes("/index.html");
  for (const char* request : {"/", "", "index.html", "/index.html"}) {
    const Answer answer = answer_request(table(), request);
    EXPECT_EQ(answer.status, 200) << '"' << request << '"';
    EXPECT_EQ(answer.content_type, "text/html");
    EXPECT_EQ(answer.body, entry_page);
  }
}

TEST(Serving, ContentTypeFollowsTheExtension) {
  // The type comes from the name alone, so paths the fixture lacks work here too. Only the last
  // extension counts: "app.js.map" is a map, not a script. An extension without a type of its own,
  // such as .txt, gets the generic one.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-ByHzKAcg.js", "text/javascript"},
      {"/assets/index-D9Mgwe07.css", "text/css"},
      {"/assets/32x32-0lx_Omu5.png", "image/png"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/nested/empty.txt", "application/octet-stream"},
      {"/assets/app.js.map", "application/octet-stream"},
      {"/assets/noextension", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;

  EXPECT_EQ(answer_request(table(), "/assets/app-fixture.js").content_type, "text/javascript");
  EXPECT_EQ(answer_request(table(), "/assets/app-fixture.css").content_type, "text/css");
  EXPECT_EQ(answer_request(table(), "/assets/32x32-fixture.png").content_type, "image/png");
  EXPECT_EQ(answer_request(table(), "/assets/logo.svg").content_type, "image/svg+xml");
}

TEST(Serving, AnEmptyFileIsServedEmpty) {
  const Answer answer = answer_request(table(), "/assets/nested/empty.txt");
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(answer.body.empty());
}

TEST(Serving, AnUnknownPathAnswers404WithNothingAndServingGoesOn) {
  // Content types are left empty along with the body, even for a .js path whose type the name
  // would give.
  for (const char* request : {"/missing.js", "/assets/", "/assets/index-ByHzKAcg.js", "/Index.html"}) {
    const Answer missing = answer_request(table(), request);
    EXPECT_EQ(missing.status, 404) << request;
    EXPECT_TRUE(missing.body.empty());
    EXPECT_TRUE(missing.content_type.empty());
  }
  EXPECT_EQ(answer_request(table(), "/").status, 200);
}

TEST(Serving, AStreamThatDoesNotDecompressAnswers500AndServingGoesOn) {
  const StoredBundle good = embedded::bundle();
  const Bytes garbage = {0x1b, 0xff, 0x00, 0x42, 0x13, 0x37};
  // Each case keeps the good asset list, so paths are still found and the failure comes from the
  // stream: 500 for a known path, 404 for an unknown one. The sizes off by one show that the
  // stream must yield exactly plain_size bytes. The largest size_t cannot be allocated, and that
  // too has to come back as an error, not an exception.
  const struct {
    const char* name;
    StoredBundle bundle;
  } cases[] = {
      {"garbage", {good.assets, garbage, good.plain_size}},
      {"truncated", {good.assets, good.stored.first(good.stored.size() / 2), good.plain_size}},
      {"too long", {good.assets, good.stored, good.plain_size + 1}},
      {"too short", {good.assets, good.stored, good.plain_size - 1}},
      {"too large for memory", {good.assets, good.stored, std::numeric_limits<std::size_t>::max()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decompress(c.bundle));
    const AssetTable broken{c.bundle};
    // The empty file answers 500 as well: it needs no bytes from the stream, yet a broken stream
    // fails it like the others.
    for (const char* request : {"/", "/assets/app-fixture.js", "/assets/nested/empty.txt"}) {
      const Answer answer = answer_request(broken, request);
      EXPECT_EQ(answer.status, 500) << request;
      EXPECT_TRUE(answer.body.empty());
    }
    EXPECT_EQ(answer_request(broken, "/missing.js").status, 404);
  }
  EXPECT_EQ(answer_request(table(), "/assets/app-fixture.js").status, 200);
}

TEST(Serving, AnEntryOutsideTheStreamAnswers500) {
  const StoredBundle good = embedded::bundle();
  // The stream itself is good here; only the ranges are wrong. In both entries the two numbers add
  // up to plain_size + 1, so each range ends one byte past the data.
  const StoredAsset outside[] = {{"/index.html", good.plain_size, 1}, {"/past.js", good.plain_size - 1, 2}};
  const AssetTable table_outside{StoredBundle{outside, good.stored, good.plain_size}};
  for (const auto& entry : outside) {
    EXPECT_FALSE(table_outside.plain(entry)) << entry.path;
    EXPECT_EQ(answer_request(table_outside, entry.path).status, 500) << entry.path;
  }
}

// A table of its own, so that the threads also meet on its first decompression.
TEST(Serving, ParallelRequestsEachGetTheirOwnWholeAnswer) {
  const AssetTable fresh{embedded::bundle()};
  std::vector<Bytes> expected;
  for (const auto& entry : fresh.entries()) expected.push_back(fixture_bytes(entry.path));
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element; the counts are read only
  // after the joins.
  std::vector<int> mismatches(8, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    // t is captured by value because the loop changes it while the thread runs.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
          if (answer_request(fresh, fresh.entries()[i].path).body != expected[i]) ++mismatches[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::count(mismatches.begin(), mismatches.end(), 0), static_cast<long>(mismatches.size()));
}

TEST(WindowIcon, IsThe32x32PngAsRgbaRowsTopToBottom) {
  const auto icon = embedded::window_icon_rgba();
  ASSERT_EQ(icon.size(), 32u * 32u * 4u);
  auto pixel = [&](int x, int y) {
    // Four bytes per pixel, 32 pixels per row: pixel (5, 7) starts at byte (7 * 32 + 5) * 4 = 916.
    const auto* p = &icon[static_cast<std::size_t>((y * 32 + x) * 4)];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // The samples tell layouts apart. Red first rules out BGRA, blue still at 255 under alpha 128
  // rules out premultiplied colour, and the differing corners rule out rows stored bottom to top.
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(1, 0), (std::vector<int>{0, 0, 255, 128}));
  EXPECT_EQ(pixel(31, 31), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(5, 7), (std::vector<int>{16, 18, 23, 255}));
}

}  // namespace
}  // namespace tessaron

// The macOS bundle's icon file holds the application icon: the same 32x32
// and 128x128 PNGs the page carries, as the .icns entries for those sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace tessaron {
namespace {

// Reads the .icns file whole and walks it by hand: an eight-byte header, then entries of type,
// length and data, collected by type and compared with the PNG files byte for byte. A path that
// cannot be read gives an empty string, which the callers must check for.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The caller makes sure four bytes are there. The cast keeps a byte of 0x80 or more from
// sign-extending over the higher bits; 00 00 01 02 gives 258.
std::uint32_t big_endian_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(BundleIcon, HoldsTheApplicationIconsPngsAsItsEntries) {
  const std::string icns = read_file(TESSARON_BUNDLE_ICON);
  ASSERT_GE(icns.size(), 8u) << TESSARON_BUNDLE_ICON;
  EXPECT_EQ(icns.substr(0, 4), "icns");
  EXPECT_EQ(big_endian_at(icns, 4), icns.size()) << "the header's length is the file's";

  std::map<std::string, std::string> entries;  // type -> data
  for (std::size_t at = 8; at < icns.size();) {
    ASSERT_LE(at + 8, icns.size()) << "a cut-off entry at byte " << at;
    const std::uint32_t length = big_endian_at(icns, at + 4);
    // An entry's length includes its own eight-byte header. Anything less would wrap length - 8
    // around, and zero would never advance the loop.
    ASSERT_GE(length, 8u) << "entry at byte " << at;
    ASSERT_LE(at + length, icns.size()) << "entry at byte " << at << " runs past the end";
    entries[icns.substr(at, 4)] = icns.substr(at + 8, length - 8);
    at += length;
  }

  const std::string images = TESSARON_APP_IMAGES;
  const std::map<std::string, std::string> expected{
      {"icp5", read_file(images + "/32x32.png")},    // 32x32, PNG
      {"ic07", read_file(images + "/128x128.png")},  // 128x128, PNG
  };
  // Compared before the loop below, because entries[type] adds an empty entry for a type that is
  // absent.
  EXPECT_EQ(entries.size(), expected.size());
  for (const auto& [type, png] : expected) {
    ASSERT_FALSE(png.empty()) << "the " << type << " image is missing from " << images;
    EXPECT_TRUE(entries[type] == png) << "entry " << type << " is not the PNG of that size in " << images;
  }
}

}  // namespace
}  // namespace tessaron

// Build step: turns the built page folder into the C++ source of the
// embedded asset table.
//
//   embed_assets <page folder> <output .cpp>
//
// Every file under the folder becomes one entry, keyed by its relative path
// with one leading "/". The files are laid end to end, alike beside alike
// (the page, the stylesheets, the scripts, then the rest, each kind largest
// first), and stored as one Brotli stream (quality 11, a window just large
// enough for all of it), so that every file compresses against the others.
// The 32×32 application icon (assets/32x32*.png) is also decoded to RGBA for
// the window icon, so that start-up decodes nothing.
#include <brotli/encode.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int brotli_quality = 11;
constexpr int icon_side = 32;

struct Asset {
  std::string path;  // "/assets/index-….js"
  fs::path file;
  Bytes plain;
  std::size_t offset = 0;  // in the stream, once laid out
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

Bytes read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail("cannot read " + file.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The smallest window that holds the whole stream, within Brotli's bounds.
int window_bits_for(std::size_t size) {
  int bits = BROTLI_MIN_WINDOW_BITS;
  while (bits < BROTLI_MAX_WINDOW_BITS && (std::size_t{1} << bits) - 16 < size) ++bits;
  return bits;
}

Bytes compress(const Bytes& plain) {
  Bytes stored(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t stored_size = stored.size();
  if (!BrotliEncoderCompress(brotli_quality, window_bits_for(plain.size()), BROTLI_MODE_GENERIC, plain.size(),
                             plain.data(), &stored_size, stored.data())) {
    fail("Brotli cannot compress the page");
  }
  stored.resize(stored_size);
  return stored;
}

std::vector<Asset> collect_assets(const fs::path& folder) {
  std::vector<Asset> assets;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    assets.push_back({"/" + entry.path().lexically_relative(folder).generic_string(), entry.path(),
                      read_file(entry.path())});
  }
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.path < b.path; });
  return assets;
}

// Where a file goes in the stream: kinds that share words stay together.
int kind_rank(const std::string& path) {
  static const std::string kinds[] = {".html", ".css", ".js"};
  for (int rank = 0; rank < 3; ++rank) {
    if (path.ends_with(kinds[rank])) return rank;
  }
  return 3;
}

// Lays the files end to end and gives each its offset.
Bytes lay_out(std::vector<Asset>& assets) {
  std::vector<Asset*> order;
  for (auto& asset : assets) order.push_back(&asset);
  std::stable_sort(order.begin(), order.end(), [](const Asset* a, const Asset* b) {
    const int rank_a = kind_rank(a->path), rank_b = kind_rank(b->path);
    return rank_a != rank_b ? rank_a < rank_b : a->plain.size() > b->plain.size();
  });
  Bytes plain;
  for (Asset* asset : order) {
    asset->offset = plain.size();
    plain.insert(plain.end(), asset->plain.begin(), asset->plain.end());
  }
  return plain;
}

const Asset& find_icon(const std::vector<Asset>& assets) {
  const Asset* icon = nullptr;
  for (const auto& asset : assets) {
    const std::string name = fs::path(asset.path).filename().string();
    if (!asset.path.starts_with("/assets/") || !name.starts_with("32x32") || !name.ends_with(".png")) continue;
    if (icon != nullptr) fail("more than one 32x32 icon: " + icon->path + " and " + asset.path);
    icon = &asset;
  }
  if (icon == nullptr) fail("no 32x32 icon (assets/32x32*.png) in the page folder");
  return *icon;
}

Bytes decode_rgba(const fs::path& file) {
  const Bytes png = read_file(file);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    fail(file.string() + ": " + image.message);
  }
  if (image.width != icon_side || image.height != icon_side) {
    png_image_free(&image);
    fail(file.string() + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
         ", not 32x32");
  }
  image.format = PNG_FORMAT_RGBA;
  Bytes rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) fail(file.string() + ": " + image.message);
  return rgba;
}

std::string c_string(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void write_bytes(std::ostream& out, const std::string& name, const Bytes& bytes) {
  out << "constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 24 == 0 ? "\n    " : "") << static_cast<unsigned>(bytes[i]) << ',';
  }
  out << "\n};\n";
}

std::string table_source(const fs::path& folder, const std::vector<Asset>& assets, const Bytes& plain,
                         const Bytes& icon) {
  std::ostringstream out;
  out << "// Generated by embed_assets from " << folder.generic_string() << "; do not edit.\n"
      << "#include \"embedded.hpp\"\n\n"
      << "namespace tessaron::embedded {\nnamespace {\n\n";
  write_bytes(out, "stored", compress(plain));
  out << "\nconstexpr StoredAsset table[] = {\n";
  for (const auto& asset : assets) {
    out << "    {" << c_string(asset.path) << ", " << asset.offset << ", " << asset.plain.size() << "},\n";
  }
  out << "};\n\n";
  write_bytes(out, "icon", icon);
  out << "\n}  // namespace\n\n"
      << "StoredBundle bundle() { return {table, stored, " << plain.size() << "}; }\n"
      << "std::span<const std::uint8_t> window_icon_rgba() { return icon; }\n\n"
      << "}  // namespace tessaron::embedded\n";
  return out.str();
}

void write_file(const fs::path& output, const std::string& source) {
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << source;
  if (!out.flush()) fail("cannot write " + output.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_assets <page folder> <output .cpp>\n");
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    if (!fs::is_directory(folder)) fail("page folder " + folder.string() + " does not exist");
    auto assets = collect_assets(folder);
    const bool has_entry_page =
        std::any_of(assets.begin(), assets.end(), [](const Asset& a) { return a.path == "/index.html"; });
    if (!has_entry_page) fail("no index.html in " + folder.string());
    const Bytes icon = decode_rgba(find_icon(assets).file);
    const Bytes plain = lay_out(assets);
    write_file(argv[2], table_source(folder, assets, plain, icon));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "embed_assets: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The embedded asset table and how a request of the page is answered from
// it. Portable: no platform code, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace tessaron {

// One file of the built page: where its bytes lie in the bundle's plain
// bytes, every file end to end.
struct StoredAsset {
  std::string_view path;   // "/index.html", "/assets/index-….js"
  std::size_t offset;      // first byte in the plain bundle
  std::size_t plain_size;  // bytes of the file
};

// The built page as the build stored it: one Brotli stream of every file,
// end to end (the small module files compress far better beside each other
// than alone), and the table of where each file lies in it.
struct StoredBundle {
  std::span<const StoredAsset> assets;   // sorted by path
  std::span<const std::uint8_t> stored;  // Brotli-compressed bytes
  std::size_t plain_size;                // bytes after decompression
};

// Decompresses a bundle's stream into a new buffer of exactly its plain size.
Result<std::vector<std::uint8_t>> decompress(const StoredBundle& bundle);

// A constant table of stored assets, sorted by path; lookups are exact. The
// stream is decompressed once, on the first request of a file, and kept;
// copies of a table share it, and requests from several threads may meet.
class AssetTable {
 public:
  explicit AssetTable(const StoredBundle& bundle);

  const StoredAsset* find(std::string_view asset_path) const;
  std::span<const StoredAsset> entries() const { return bundle_.assets; }

  // The bytes of one of this table's files, or why the stream cannot give them.
  Result<std::span<const std::uint8_t>> plain(const StoredAsset& asset) const;

 private:
  struct Decoded;
  StoredBundle bundle_;
  std::shared_ptr<Decoded> decoded_;
};

// The table key a request path names: "" and "/" mean the entry page, and
// the key carries exactly one leading "/".
std::string asset_path_for(std::string_view request_path);

// The content type served for an asset path, chosen by its extension.
std::string_view content_type_for(std::string_view asset_path);

struct Answer {
  int status;                     // 200, 404 (not in the table) or 500 (the stream does not decompress)
  std::string_view content_type;  // empty unless 200
  std::vector<std::uint8_t> body;
};

// Answers one request of the page; never fails, a missing path is a 404.
Answer answer_request(const AssetTable& table, std::string_view request_path);

}  // namespace tessaron

// The embedded asset table and how a request of the page is answered from
// it. Portable: no platform code, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace tessaron {

// One file of the built page as the build stored it.
struct StoredAsset {
  std::string_view path;                // "/index.html", "/assets/index-….js"
  std::span<const std::uint8_t> stored;  // Brotli-compressed bytes
  std::size_t plain_size;                // bytes after decompression
};

// A constant table of stored assets, sorted by path; lookups are exact.
class AssetTable {
 public:
  explicit AssetTable(std::span<const StoredAsset> entries_by_path) : entries_(entries_by_path) {}

  const StoredAsset* find(std::string_view asset_path) const;
  std::span<const StoredAsset> entries() const { return entries_; }

 private:
  std::span<const StoredAsset> entries_;
};

// The table key a request path names: "" and "/" mean the entry page, and
// the key carries exactly one leading "/".
std::string asset_path_for(std::string_view request_path);

// The content type served for an asset path, chosen by its extension.
std::string_view content_type_for(std::string_view asset_path);

// Decompresses an asset into a new buffer of exactly its plain size.
Result<std::vector<std::uint8_t>> decompress(const StoredAsset& asset);

struct Answer {
  int status;                     // 200, 404 (not in the table) or 500 (does not decompress)
  std::string_view content_type;  // empty unless 200
  std::vector<std::uint8_t> body;
};

// Answers one request of the page; never fails, a missing path is a 404.
Answer answer_request(const AssetTable& table, std::string_view request_path);

}  // namespace tessaron

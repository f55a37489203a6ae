#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace tessaron {

const StoredAsset* AssetTable::find(std::string_view asset_path) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), asset_path,
                                   [](const StoredAsset& entry, std::string_view path) { return entry.path < path; });
  return it != entries_.end() && it->path == asset_path ? &*it : nullptr;
}

std::string asset_path_for(std::string_view request_path) {
  const auto first = request_path.find_first_not_of('/');
  const std::string_view relative = first == std::string_view::npos ? std::string_view{} : request_path.substr(first);
  return "/" + std::string(relative.empty() ? "index.html" : relative);
}

std::string_view content_type_for(std::string_view asset_path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
  }};
  for (const auto& [extension, type] : types) {
    if (asset_path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

Result<std::vector<std::uint8_t>> decompress(const StoredAsset& asset) {
  std::vector<std::uint8_t> plain;
  try {
    plain.resize(asset.plain_size);
  } catch (const std::exception&) {  // a plain size no buffer can hold: the scheme callbacks must not throw
    return Error{"stored asset " + std::string(asset.path) + " claims " + std::to_string(asset.plain_size) +
                 " plain bytes, more than a buffer can hold"};
  }
  std::size_t decoded = plain.size();
  const auto status = BrotliDecoderDecompress(asset.stored.size(), asset.stored.data(), &decoded, plain.data());
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.plain_size) {
    return Error{"stored asset " + std::string(asset.path) + " does not decompress to its " +
                 std::to_string(asset.plain_size) + " bytes"};
  }
  return plain;
}

Answer answer_request(const AssetTable& table, std::string_view request_path) {
  const std::string path = asset_path_for(request_path);
  const StoredAsset* asset = table.find(path);
  if (asset == nullptr) return {404, {}, {}};
  auto plain = decompress(*asset);
  if (!plain) return {500, {}, {}};
  return {200, content_type_for(path), std::move(*plain)};
}

}  // namespace tessaron

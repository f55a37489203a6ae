/*
 * Turns a request path into a table key, finds it by binary search and copies the file's slice out
 * of the shared plain buffer. An unknown key ends as 404 before the stream is touched; a failed
 * decompression or a slice outside the buffer ends as 500. The state shared by a table's copies
 * holds either the plain bytes or the error.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace tessaron {

struct AssetTable::Decoded {
  std::once_flag once;
  std::vector<std::uint8_t> plain;
  std::optional<Error> error;  // why the stream gave nothing
};

AssetTable::AssetTable(const StoredBundle& bundle) : bundle_(bundle), decoded_(std::make_shared<Decoded>()) {}

Result<std::span<const std::uint8_t>> AssetTable::plain(const StoredAsset& asset) const {
  // A failure is stored too: the lambda returns normally, so later calls repeat that error instead
  // of decoding again. Nothing writes this state afterwards, so the reads below need no lock.
  std::call_once(decoded_->once, [this] {
    auto plain = decompress(bundle_);
    if (plain) {
      decoded_->plain = std::move(*plain);
    } else {
      decoded_->error = plain.error();
    }
  });
  if (decoded_->error) return *decoded_->error;
  const std::span<const std::uint8_t> bytes = decoded_->plain;
  // Subtracting after the size check keeps a huge offset from wrapping a sum: of 100 bytes, a
  // 30-byte file may start at 70 but not at 71.
  if (asset.plain_size > bytes.size() || asset.offset > bytes.size() - asset.plain_size) {
    return Error{"stored asset " + std::string(asset.path) + " lies outside the bundle's " +
                 std::to_string(bytes.size()) + " bytes"};
  }
  return bytes.subspan(asset.offset, asset.plain_size);
}

const StoredAsset* AssetTable::find(std::string_view asset_path) const {
  const auto entries = bundle_.assets;
  const auto it = std::lower_bound(entries.begin(), entries.end(), asset_path,
                                   [](const StoredAsset& entry, std::string_view path) { return entry.path < path; });
  // For an absent key the search stops at the next greater path, so equality must be tested:
  // "/b.js" sought between "/a.js" and "/c.js" lands on "/c.js".
  return it != entries.end() && it->path == asset_path ? &*it : nullptr;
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

Result<std::vector<std::uint8_t>> decompress(const StoredBundle& bundle) {
  std::vector<std::uint8_t> plain;
  try {
    plain.resize(bundle.plain_size);
  } catch (const std::exception&) {  // a plain size no buffer can hold: the scheme callbacks must not throw
    return Error{"the stored bundle claims " + std::to_string(bundle.plain_size) +
                 " plain bytes, more than a buffer can hold"};
  }
  std::size_t decoded = plain.size();
  // `decoded` goes in as the buffer's capacity and comes back as the bytes written; a shorter
  // stream can succeed with a smaller count, hence the second test.
  const auto status = BrotliDecoderDecompress(bundle.stored.size(), bundle.stored.data(), &decoded, plain.data());
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != bundle.plain_size) {
    return Error{"the stored bundle does not decompress to its " + std::to_string(bundle.plain_size) + " bytes"};
  }
  return plain;
}

Answer answer_request(const AssetTable& table, std::string_view request_path) {
  const std::string path = asset_path_for(request_path);
  const StoredAsset* asset = table.find(path);
  if (asset == nullptr) return {404, {}, {}};
  const auto plain = table.plain(*asset);
  if (!plain) return {500, {}, {}};
  return {200, content_type_for(path), std::vector<std::uint8_t>(plain->begin(), plain->end())};
}

}  // namespace tessaron

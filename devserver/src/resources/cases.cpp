/*
 * Takes in pictures sent as data URLs, stores them and turns them back into data URLs, and writes
 * and reads the audit lines of cases. An incoming picture passes through read_picture, which
 * decodes it, limits its size and identifies it, and then store_picture, whose id picture_data_url
 * later takes. Audit lines are found by kind and case_id together, so both must match between
 * writing and reading. The writing functions open no transaction; a caller that needs one must
 * hold it.
 */
#include "cases.hpp"

#include <sodium.h>

#include "database.hpp"
#include "time_text.hpp"

namespace tessaron {

std::string_view picture_type(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xff\xd8\xff")) return "image/jpeg";
  // The four bytes between the two marks hold a length and are skipped. The size test comes first
  // because substr throws when its start lies beyond the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  return {};
}

Picture read_picture(std::string_view data_url) {
  constexpr std::string_view marker = ";base64,";
  const auto comma = data_url.find(marker);
  if (!data_url.starts_with("data:") || comma == std::string_view::npos) {
    bad_request("The attachment must be a picture as a base64 data URL.");
  }
  const std::string_view encoded = data_url.substr(comma + marker.size());
  const auto too_large = [] {
    throw HttpError(http::status::payload_too_large, "The picture is larger than 1 MiB.");
  };
  // Four characters carry three bytes; anything longer than that cannot fit.
  if (encoded.size() > (picture_limit_bytes + 2) / 3 * 4) too_large();
  // The spare three bytes leave room for a last incomplete group of characters, which the division
  // drops.
  std::string bytes(encoded.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder may stop at a foreign character and still succeed, so the
  // end must also be compared with the end of the input.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), encoded.data(), encoded.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != encoded.data() + encoded.size()) {
    bad_request("The attachment is not valid base64.");
  }
  bytes.resize(length);
  // The earlier test counts whole groups: 1398104 characters pass it but can decode to 1048578
  // bytes, two over the limit.
  if (bytes.size() > picture_limit_bytes) too_large();
  const auto type = picture_type(bytes);
  if (type.empty()) {
    throw HttpError(http::status::unsupported_media_type, "The picture must be a PNG, JPEG or WebP image.");
  }
  return {std::string(type), std::move(bytes)};
}

std::int64_t store_picture(Database& db, const Picture& picture) {
  db.query("INSERT INTO case_pictures (content_type, bytes) VALUES (?, ?)", picture.content_type, Blob{picture.bytes}).run();
  return db.last_insert_id();
}

std::string data_url(std::string_view content_type, std::string_view bytes) {
  // The length macro includes the terminating NUL, so the buffer is one longer than the text.
  std::string encoded(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.pop_back();  // the terminating NUL
  return "data:" + std::string(content_type) + ";base64," + encoded;
}

// Gives nothing both for a case without a picture and for an id that has no row.
std::optional<std::string> picture_data_url(Database& db, std::optional<std::int64_t> picture_id) {
  if (!picture_id) return std::nullopt;
  auto row = db.query("SELECT content_type, bytes FROM case_pictures WHERE id = ?", *picture_id);
  if (!row.next()) return std::nullopt;
  return data_url(row.text(0), row.text(1));
}

void append_audit(Database& db, std::string_view kind, std::int64_t case_id, std::string_view actor,
                  std::string_view what, std::int64_t now_ms) {
  db.query("INSERT INTO case_audit (kind, case_id, actor, action, created_at) VALUES (?, ?, ?, ?, ?)", kind, case_id,
           actor, what, now_ms)
      .run();
}

// Ordered by id, so lines of the same millisecond stay in the order they were written.
json audit_lines(Database& db, std::string_view kind, std::int64_t case_id) {
  json lines = json::array();
  auto row = db.query("SELECT created_at, actor, action FROM case_audit WHERE kind = ? AND case_id = ? ORDER BY id",
                      kind, case_id);
  while (row.next()) lines.push_back(iso_time(row.integer(0)) + " · " + row.text(1) + " · " + row.text(2));
  return lines;
}

}  // namespace tessaron

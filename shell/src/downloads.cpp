/*
 * Cleans a suggested name in stages, then claims it on disk by trying numbered variants until one
 * can be created. Decoding drops malformed bytes first, and the later stages cut only at ASCII
 * bytes or character boundaries, so the name stays valid UTF-8. The folder is joined after
 * cleaning, which leaves no separator in the name.
 */
#include "downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace tessaron {
namespace {

// One UTF-8 sequence at the front of `text`: its code point and length, or
// nothing when it is malformed (overlong, a surrogate, cut short, ...).
struct Decoded {
  char32_t code_point;
  std::size_t length;
};

std::optional<Decoded> decode_front(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return Decoded{lead, 1};
  const std::size_t length = lead > 0xF4 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() < length) return std::nullopt;
  // The shift leaves just the lead byte's payload bits: for length 3 the mask is 0x0F, so E2 82 AC
  // grows from 0x2 through 0x82 to 0x20AC.
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The minimum for each length rejects overlong forms: C0 AF would decode to 0x2F, a "/", but two
  // bytes must yield at least 0x80.
  if (code_point < smallest[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

// Control characters, and the marks that reverse the text after them (which
// can make "report\u202Etxt.exe" look like a text file).
bool is_hidden_character(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string visible_characters(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const auto decoded = decode_front(text);
    // A malformed sequence costs one byte, so decoding resumes at the next byte and a valid
    // character right after it is kept.
    const std::size_t length = decoded ? decoded->length : 1;
    if (decoded && !is_hidden_character(decoded->code_point)) kept.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return kept;
}

std::string_view last_component(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view trimmed(std::string_view name) {
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// Where the extension begins ("report.tar.gz" -> ".gz"); the end for none.
std::size_t extension_start(std::string_view name) {
  const auto dot = name.rfind('.');
  // A dot in first place starts no extension, so ".profile" numbered 1 becomes ".profile (1)".
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts the stem, at a character's boundary, so that the whole name fits.
std::string shortened(std::string_view name) {
  if (name.size() <= max_download_name_bytes) return std::string(name);
  auto extension = name.substr(extension_start(name));
  // An extension over 50 bytes is treated as part of the stem. Otherwise its length is reserved: a
  // 250-byte name ending in ".pdf" is cut at 196 or slightly before, giving at most 200 bytes.
  if (extension.size() > max_download_name_bytes / 4) extension = {};
  std::size_t cut = max_download_name_bytes - extension.size();
  while (cut > 0 && is_continuation_byte(name[cut])) --cut;
  return std::string(name.substr(0, cut)) + std::string(extension);
}

}  // namespace

std::string download_file_name(std::string_view suggested) {
  const std::string visible = visible_characters(suggested);
  // Hidden characters must go before trimming, or one placed ahead of a leading dot would shield
  // it. A name of only dots, such as "..", becomes empty and takes the default.
  const auto name = trimmed(last_component(visible));
  return name.empty() ? std::string(default_download_name) : shortened(name);
}

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const auto extension = extension_start(name);
  return std::string(name.substr(0, extension)) + " (" + std::to_string(n) + ")" + std::string(name.substr(extension));
}

Result<std::filesystem::path> create_unique_file(const std::filesystem::path& folder, std::string_view suggested) {
  constexpr unsigned attempts = 10'000;
  const std::string name = download_file_name(suggested);
  for (unsigned n = 0; n < attempts; ++n) {
    auto path = folder / numbered_name(name, n);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0) {
      ::close(file);
      return path;
    }
    // Only a taken name is worth another number; a missing folder or denied permission would fail
    // the same way each time.
    if (errno != EEXIST) return Error{"cannot create " + path.string() + ": " + std::strerror(errno)};
  }
  return Error{"no free name for " + name + " in " + folder.string()};
}

}  // namespace tessaron

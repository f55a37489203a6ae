/*
 * Splits and decodes what a request asks for, and builds the answers that go back. split_target
 * cuts the raw target at its first question mark and passes each query name and value through
 * percent_decode, while the path stays encoded. An answer holds JSON, raw bytes or slow work;
 * body_text and body_type both look at the bytes first, so that the text and its declared type
 * agree.
 */
#include "api_types.hpp"

#include <cctype>

namespace tessaron {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // The bounds are tested before each digit is read, so "%4" at the end gives -1 for low and
      // is refused. "%41" gives 4 * 16 + 1 = 65, the letter A.
      const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

void split_target(ApiRequest& request) {
  const auto question = request.target.find('?');
  request.path = request.target.substr(0, question);
  // Without a question mark, question + 1 would wrap to 0 and the whole target would become the
  // query.
  request.query_text = question == std::string::npos ? "" : request.target.substr(question + 1);
  request.query.clear();
  // The views below point into query_text, so that string must stay unchanged until the loop ends.
  std::string_view rest(request.query_text);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    auto name = percent_decode(pair.substr(0, equals), true);
    auto value = percent_decode(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
    // A pair with a broken escape is dropped and the rest still counts. emplace keeps the first of
    // a repeated name: "a=1&a=2" leaves "1".
    if (name && value) request.query.emplace(std::move(*name), std::move(*value));
  }
}

ApiResponse ApiResponse::of(json body, http::status status) {
  ApiResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

ApiResponse ApiResponse::no_content() {
  ApiResponse response;
  response.status = http::status::no_content;
  return response;
}

ApiResponse ApiResponse::after(SlowWork work) {
  ApiResponse response;
  response.slow_work = std::move(work);
  return response;
}

void too_busy() {
  HttpError refusal(http::status::service_unavailable, "The server is busy. Try again in a moment.");
  refusal.headers.emplace_back("Retry-After", "1");
  throw refusal;
}

ApiResponse ApiResponse::error(http::status status, std::string message) {
  return of(json{{"error", std::move(message)}}, status);
}

ApiResponse ApiResponse::of_bytes(std::string bytes, std::string content_type, http::status status) {
  ApiResponse response;
  response.status = status;
  response.bytes = std::move(bytes);
  response.content_type = std::move(content_type);
  return response;
}

std::string ApiResponse::body_text() const {
  if (bytes) return *bytes;
  if (!body) return {};
  // With the replace handler, invalid UTF-8 in a string becomes a replacement character; the
  // default handler would throw here.
  return body->dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string_view ApiResponse::body_type() const {
  if (bytes) return content_type;
  return body ? json_content_type : std::string_view();
}

std::string_view ApiRequest::media_type() const {
  std::string_view type(content_type);
  // The result is a view into content_type, so the request must outlive it. "text/html ;
  // charset=utf-8" is cut to "text/html " and the loop then drops the blank.
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  return type;
}

std::string attachment_disposition(std::string_view filename) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string fallback, encoded;
  for (const char c : filename) {
    // A plain char may be negative, which isalnum does not accept and which would index outside
    // the hex table.
    const auto byte = static_cast<unsigned char>(c);
    // This works by byte: a two-byte "é" becomes "__" in the fallback and "%C3%A9" in the encoded
    // name.
    fallback += byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' ? '_' : c;
    if (std::isalnum(byte) || std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += hex[byte >> 4];
      encoded += hex[byte & 0xf];
    }
  }
  return "attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace tessaron

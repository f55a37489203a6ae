#pragma once
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/verb.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaron {

namespace http = boost::beast::http;
using json = nlohmann::json;

// What the server needs of one HTTP request, taken from the wire form.
struct ApiRequest {
  http::verb method = http::verb::get;
  std::string target;      // as sent
  std::string path;        // target without the query, still percent-encoded
  std::string query_text;  // after "?", without it
  std::map<std::string, std::string> query;  // decoded
  std::string authorization;
  std::string origin;
  bool has_origin = false;
  std::string host;  // the Host header, with its port
  std::string content_type;  // lower-cased, parameters included
  std::string body;          // the bytes as they came
  // The content type without its parameters: "application/json".
  std::string_view media_type() const;
  std::string peer;  // remote address
};

// Fills path, query_text and query from target.
void split_target(ApiRequest& request);
// Percent-decoding; `plus_is_space` for query components. Nothing on a malformed escape.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

inline constexpr std::string_view json_content_type = "application/json; charset=utf-8";

struct ApiResponse;
// An answer made back on the network thread once the slow work before it is done.
using Continuation = std::function<ApiResponse()>;
// Slow work (a password hash) for the worker pool; what it returns makes the answer.
using SlowWork = std::function<Continuation()>;

struct ApiResponse {
  http::status status = http::status::ok;
  std::optional<json> body;              // a JSON answer; absent, and no bytes: an empty body (204)
  std::optional<std::string> bytes;      // any other answer, sent as it is instead of `body`
  std::string content_type;              // the type of `bytes`
  std::vector<std::pair<std::string, std::string>> headers;
  SlowWork slow_work;  // set: the answer is made after this work, off the network thread

  static ApiResponse of(json body, http::status status = http::status::ok);
  // An image, a file to download: `bytes` as they are, with their type.
  static ApiResponse of_bytes(std::string bytes, std::string content_type, http::status status = http::status::ok);
  static ApiResponse no_content();
  // The answer comes from `work`, run on the worker pool (see Services::workers).
  static ApiResponse after(SlowWork work);
  static ApiResponse error(http::status status, std::string message);
  std::string body_text() const;
  // The Content-Type the body goes with; empty when there is no body.
  std::string_view body_type() const;
};

// A Content-Disposition value that offers `filename` for download: an ASCII
// fallback (quotes, backslashes and control characters replaced by "_") and
// the UTF-8 name percent-encoded, so that no name can break the header.
std::string attachment_disposition(std::string_view filename);

// Thrown by handlers to refuse a request: becomes {"error": message}.
class HttpError : public std::runtime_error {
 public:
  HttpError(http::status status, std::string message) : std::runtime_error(std::move(message)), status(status) {}
  http::status status;
  std::vector<std::pair<std::string, std::string>> headers;
};

[[noreturn]] inline void bad_request(std::string message) {
  throw HttpError(http::status::bad_request, std::move(message));
}
[[noreturn]] inline void forbidden(std::string message) { throw HttpError(http::status::forbidden, std::move(message)); }
[[noreturn]] inline void not_found(std::string message) { throw HttpError(http::status::not_found, std::move(message)); }
// 503 with Retry-After: the slow work of this kind is queued up to its limit.
[[noreturn]] void too_busy();
[[noreturn]] inline void conflict(std::string message) { throw HttpError(http::status::conflict, std::move(message)); }

}  // namespace tessaron

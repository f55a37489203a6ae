#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaron {

// Which origins may call the API from a page and open WebSockets.
class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> allowed_origins);

  bool allows(std::string_view origin) const;
  // Headers for an actual request from an allowed origin.
  std::vector<std::pair<std::string, std::string>> response_headers(std::string_view origin) const;
  // Headers for a preflight from an allowed origin.
  std::vector<std::pair<std::string, std::string>> preflight_headers(std::string_view origin) const;

 private:
  std::vector<std::string> allowed_;
};

}  // namespace tessaron

/*
 * Compares origins with a fixed list and builds the CORS headers for actual and preflight answers.
 * The header functions echo the origin they are given without checking it, so allows() has to be
 * asked first.
 */
#include "cors.hpp"

#include <algorithm>

namespace tessaron {

CorsPolicy::CorsPolicy(std::vector<std::string> allowed_origins) : allowed_(std::move(allowed_origins)) {}

bool CorsPolicy::allows(std::string_view origin) const {
  return std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end();
}

std::vector<std::pair<std::string, std::string>> CorsPolicy::response_headers(std::string_view origin) const {
  // A page's script can read Retry-After on a cross-origin answer only if it is exposed.
  return {{"Access-Control-Allow-Origin", std::string(origin)}, {"Access-Control-Expose-Headers", "Retry-After"}};
}

std::vector<std::pair<std::string, std::string>> CorsPolicy::preflight_headers(std::string_view origin) const {
  return {{"Access-Control-Allow-Origin", std::string(origin)},
          {"Access-Control-Allow-Methods", "GET, POST, DELETE"},
          {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
          {"Access-Control-Max-Age", "600"}};
}

}  // namespace tessaron

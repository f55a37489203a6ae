/*
 * Classifies a navigation by comparing whole origins, scheme and authority together, without
 * regard to case. The page's origin is tested first, then the download forms, and whatever matches
 * neither is refused.
 */
#include "navigation.hpp"

#include <algorithm>
#include <cctype>

namespace tessaron {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool has_scheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         equal_ignoring_case(url.substr(0, scheme.size()), scheme);
}

bool is_scheme_name(std::string_view text) {
  return !text.empty() && std::isalpha(static_cast<unsigned char>(text.front())) &&
         std::ranges::all_of(text, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// "scheme://authority" of a URL with an authority; empty for any other text.
std::string_view origin_of(std::string_view url) {
  const auto separator = url.find("://");
  // The scheme test also keeps a blob: address from passing as its inner origin: the text before
  // "://" then contains a colon, so the result is empty.
  if (separator == std::string_view::npos || !is_scheme_name(url.substr(0, separator))) return {};
  return url.substr(0, url.find_first_of("/?#", separator + 3));
}

bool is_page_origin(std::string_view url, std::string_view page_url) {
  const auto page = origin_of(page_url);
  // Without the emptiness test, a page address with no origin would match every other address
  // without one, such as about:blank.
  return !page.empty() && equal_ignoring_case(origin_of(url), page);
}

}  // namespace

MainFrameNavigation main_frame_navigation(std::string_view url, std::string_view page_url) {
  if (is_page_origin(url, page_url)) return MainFrameNavigation::allowed;
  // A data: address carries no origin to compare, so its scheme alone decides.
  if (has_scheme(url, "data")) return MainFrameNavigation::download_only;
  // A blob: address belongs to the origin written after "blob:".
  if (has_scheme(url, "blob") && is_page_origin(url.substr(5), page_url)) return MainFrameNavigation::download_only;
  return MainFrameNavigation::refused;
}

}  // namespace tessaron

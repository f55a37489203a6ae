// Where the main window's main frame may go. The console keeps its state in
// memory only, so leaving the page (a file dropped on the window, a link, a
// script setting location) would lose it with no way back. Portable: the
// platform layers only ask.
#pragma once

#include <string_view>

#include "config.hpp"

namespace tessaron {

enum class MainFrameNavigation {
  // The page's own origin: the start page, its reloads, its own links.
  allowed,
  // A data: address or one of the page's own blob: addresses: the target of
  // a download link, never to be shown in place of the page.
  download_only,
  // Anything else: file:, other origins, about:blank, ...
  refused,
};

// How the main frame may treat a navigation to `url` while it shows the page
// served from `page_url` (its origin is what counts).
MainFrameNavigation main_frame_navigation(std::string_view url, std::string_view page_url = config::page_url());

}  // namespace tessaron

// The application's constant configuration: fixed at build time, read by
// every platform layer, changed by nothing at run time.
#pragma once

#include <string_view>

#ifndef TESSARON_DEV_URL
#define TESSARON_DEV_URL ""
#endif

// The version is the project's, handed over by the build.
#if !defined(TESSARON_VERSION) || !defined(TESSARON_VERSION_MAJOR) || !defined(TESSARON_VERSION_MINOR) || \
    !defined(TESSARON_VERSION_PATCH)
#error "TESSARON_VERSION and its parts come from CMake's project version"
#endif

namespace tessaron::config {

struct Version {
  int major;
  int minor;
  int micro;
};

// An opaque colour, 8 bits a channel.
struct Colour {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
};

struct Window {
  std::string_view label;
  std::string_view title;
  int width;  // inner (content) area, logical pixels
  int height;
  int min_width;  // the page's least area; a menu bar inside the window comes on top
  int min_height;
  bool resizable;
  bool centred;
  bool fullscreen_at_start;
  bool maximised_at_start;
  // Shown until the page paints, so that a start never flashes white: the
  // page's own background (its stylesheet's --page-bg).
  Colour page_background;
};

struct Application {
  std::string_view product_name;
  std::string_view version;
  Version version_parts;
  std::string_view identifier;
  // The private scheme that serves the embedded page, and its start address.
  std::string_view scheme;
  std::string_view start_url;
  // Development builds only: the page comes from this server instead of the
  // embedded bundle. Empty in every released build.
  std::string_view dev_url;
  Window main_window;
};

inline constexpr Application application{
    .product_name = "TESSARON",
    .version = TESSARON_VERSION,
    .version_parts = {TESSARON_VERSION_MAJOR, TESSARON_VERSION_MINOR, TESSARON_VERSION_PATCH},
    .identifier = "studio.quillmere.tessaron",
    .scheme = "tessaron",
    .start_url = "tessaron://localhost/",
    .dev_url = TESSARON_DEV_URL,
    .main_window =
        {
            .label = "main",
            .title = "TESSARON",
            .width = 1440,
            .height = 900,
            .min_width = 1000,
            .min_height = 700,
            .resizable = true,
            .centred = true,
            .fullscreen_at_start = false,
            .maximised_at_start = false,
            .page_background = {0x10, 0x12, 0x17},
        },
};

// The address the main window opens: the embedded bundle's entry page, or
// the development server in a development build.
constexpr std::string_view page_url(const Application& app = application) {
  return app.dev_url.empty() ? app.start_url : app.dev_url;
}

}  // namespace tessaron::config

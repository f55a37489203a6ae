// The application context: everything the shell needs to open its window,
// assembled once at start-up from build-time constants only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "assets.hpp"
#include "config.hpp"
#include "result.hpp"

namespace tessaron {

inline constexpr int window_icon_side = 32;
inline constexpr std::size_t window_icon_bytes = window_icon_side * window_icon_side * 4;

struct WindowIcon {
  int width;
  int height;
  std::span<const std::uint8_t> rgba;
};

// Shown in the About panel.
struct PackageInfo {
  std::string_view name;
  std::string_view version;
};

struct Context {
  config::Application config;
  AssetTable assets;
  WindowIcon icon;
  PackageInfo package;
};

// Checks what the build produced (a sorted table with an entry page, every
// file within the bundle, an icon of the right size) and assembles the
// context from it. The stream itself is decompressed on the first request.
Result<Context> assemble_context(const StoredBundle& bundle, std::span<const std::uint8_t> icon_rgba);

// The same, from the bundle compiled into this executable.
Result<Context> assemble_embedded_context();

}  // namespace tessaron

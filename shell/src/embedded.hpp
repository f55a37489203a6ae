// The page bundle compiled into the executable. The definitions are
// generated at build time by tools/embed_assets from the built page folder.
#pragma once

#include <cstdint>
#include <span>

#include "assets.hpp"

namespace tessaron::embedded {

// Every file of the built page in one stream, with its table sorted by path.
StoredBundle bundle();

// The 32×32 application icon as RGBA, 4 bytes a pixel, rows top to bottom.
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace tessaron::embedded

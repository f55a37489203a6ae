#include "rendering.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tessaron {
namespace {

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// Renderers that draw on the CPU, as their GL_RENDERER strings name them:
// Mesa's llvmpipe, softpipe and swrast (also under zink or lavapipe),
// Google's SwiftShader, and Windows' WARP that WSL's d3d12 driver reports.
constexpr std::array software_renderers{"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                        "lavapipe", "swiftshader", "basic render driver"};

}  // namespace

Renderer classify_renderer(std::string_view gl_renderer) {
  const std::string name = lower_case(gl_renderer);
  if (std::ranges::all_of(name, [](unsigned char c) { return std::isspace(c); })) return Renderer::none;
  const bool software = std::ranges::any_of(
      software_renderers, [&](std::string_view marker) { return name.find(marker) != std::string::npos; });
  return software ? Renderer::software : Renderer::hardware;
}

std::optional<CompositingSwitch> parse_compositing_switch(const char* value) {
  if (value == nullptr || *value == '\0') return CompositingSwitch::automatic;
  const std::string requested = lower_case(value);
  if (requested == "on") return CompositingSwitch::on;
  if (requested == "off") return CompositingSwitch::off;
  return std::nullopt;
}

Compositing choose_compositing(CompositingSwitch requested, const std::function<Renderer()>& probe) {
  switch (requested) {
    case CompositingSwitch::on: return Compositing::always;
    case CompositingSwitch::off: return Compositing::never;
    case CompositingSwitch::automatic: break;
  }
  return probe() == Renderer::hardware ? Compositing::engine_default : Compositing::never;
}

}  // namespace tessaron

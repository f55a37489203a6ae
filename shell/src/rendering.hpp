// How the web view composites its pages. Accelerated compositing pays off
// only on a GPU: through a software GL renderer every fade of an overlay
// scrollbar keeps the web process busy on every core for seconds.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace tessaron {

enum class Renderer { hardware, software, none };

// The kind of the GL renderer named `gl_renderer` (GL_RENDERER); empty means
// there is none.
Renderer classify_renderer(std::string_view gl_renderer);

// TESSARON_COMPOSITING, the diagnosis switch: "on" or "off" forces
// compositing either way; unset or empty leaves the choice to the renderer.
enum class CompositingSwitch { automatic, on, off };
inline constexpr const char* compositing_variable = "TESSARON_COMPOSITING";

// The switch `value` (null when unset) asks for; nullopt for a value it
// does not know.
std::optional<CompositingSwitch> parse_compositing_switch(const char* value);

enum class Compositing { engine_default, always, never };

// Forced either way by the switch; otherwise the web engine's own default on
// a hardware renderer and never on a software one or none. `probe` finds
// the renderer and runs only when the switch leaves the choice open.
Compositing choose_compositing(CompositingSwitch requested, const std::function<Renderer()>& probe);

}  // namespace tessaron

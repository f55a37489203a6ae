// Which compositing the web view gets: the GL renderer's kind, and the
// diagnosis switch that overrides it.
#include <gtest/gtest.h>

#include <string_view>

#include "rendering.hpp"

namespace tessaron {
namespace {

// Checks the three decisions behind the compositing mode, each with its own table.
// classify_renderer sorts a GL renderer string into software, hardware or none,
// parse_compositing_switch reads the override, and choose_compositing joins a switch with a
// renderer it gets from a probe. The probe is passed in as a callable, so the last test can supply
// any renderer and count the calls.
TEST(ClassifyRenderer, NamesTheRenderersThatDrawOnTheCpu) {
  struct Case {
    std::string_view gl_renderer;
    Renderer expected;
  };
  // A software name counts anywhere in the string and in any case, as in the zink row that wraps
  // llvmpipe. "LLVM" alone is not enough: the radeonsi row carries it and is hardware. D3D12 is
  // software only with the Basic Render Driver. A blank string means no renderer, not an unknown
  // piece of hardware.
  for (const auto& c : std::initializer_list<Case>{
           {"llvmpipe (LLVM 15.0.6, 256 bits)", Renderer::software},
           {"softpipe", Renderer::software},
           {"Software Rasterizer", Renderer::software},
           {"Mesa DRI swrast", Renderer::software},
           {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.7, 256 bits))", Renderer::software},
           {"zink Vulkan 1.3(Lavapipe)", Renderer::software},
           {"ANGLE (Google, Vulkan 1.1.0 (SwiftShader Device (Subzero)), SwiftShader driver)", Renderer::software},
           {"D3D12 (Microsoft Basic Render Driver)", Renderer::software},
           {"LLVMPIPE", Renderer::software},
           {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Renderer::hardware},
           {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", Renderer::hardware},
           {"NVIDIA GeForce RTX 3060/PCIe/SSE2", Renderer::hardware},
           {"virgl (Intel(R) UHD Graphics 630)", Renderer::hardware},
           {"D3D12 (NVIDIA GeForce GTX 1650)", Renderer::hardware},
           {"Apple M1", Renderer::hardware},
           {"", Renderer::none},
           {"  ", Renderer::none},
       }) {
    EXPECT_EQ(classify_renderer(c.gl_renderer), c.expected) << '"' << c.gl_renderer << '"';
  }
}

TEST(CompositingSwitch, IsOnOrOffOrLeftToTheRenderer) {
  struct Case {
    const char* value;
    std::optional<CompositingSwitch> expected;
  };
  // A null value stands for an unset variable and means the same as an empty one. Any other word,
  // even "on " with a trailing space, gives nullopt instead of automatic, so a caller can tell a
  // mistyped value from no value.
  for (const auto& c : std::initializer_list<Case>{
           {nullptr, CompositingSwitch::automatic},
           {"", CompositingSwitch::automatic},
           {"on", CompositingSwitch::on},
           {"ON", CompositingSwitch::on},
           {"off", CompositingSwitch::off},
           {"Off", CompositingSwitch::off},
           {"1", std::nullopt},
           {"yes", std::nullopt},
           {"on ", std::nullopt},
       }) {
    EXPECT_EQ(parse_compositing_switch(c.value), c.expected) << (c.value != nullptr ? c.value : "(unset)");
  }
}

TEST(ChooseCompositing, KeepsTheEngineDefaultOnlyOnAHardwareRendererUnlessForced) {
  struct Case {
    CompositingSwitch requested;
    Renderer renderer;
    Compositing expected;
    // Whether choose_compositing has to call the probe for this row.
    bool probed;
  };
  using enum CompositingSwitch;
  // Under automatic, software and none both end in never. A forced switch wins against the
  // renderer: on with software gives always, off with hardware gives never.
  for (const auto& c : std::initializer_list<Case>{
           {automatic, Renderer::hardware, Compositing::engine_default, true},
           {automatic, Renderer::software, Compositing::never, true},
           {automatic, Renderer::none, Compositing::never, true},
           {on, Renderer::software, Compositing::always, false},
           {on, Renderer::none, Compositing::always, false},
           {off, Renderer::hardware, Compositing::never, false},
       }) {
    int probes = 0;
    // The count catches a repeated probe under automatic as well as a needless one under a forced
    // switch.
    const auto chosen = choose_compositing(c.requested, [&] {
      ++probes;
      return c.renderer;
    });
    EXPECT_EQ(chosen, c.expected) << "switch " << int(c.requested) << ", renderer " << int(c.renderer);
    EXPECT_EQ(probes, c.probed ? 1 : 0) << "a forced switch never waits for the probe";
  }
}

}  // namespace
}  // namespace tessaron

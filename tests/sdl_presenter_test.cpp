// Which renderers count as drawing in software, whatever SDL calls them.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/sdl/window_presenter.h"

namespace {

TEST(SdlPresenter, SoftwareRenderersAreKnownByTheirNames) {
  struct Case {
    std::string_view renderer, gpu;
    bool software;
  } const cases[] = {
      {"software", "", true},
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengles2", "softpipe", true},
      {"opengl", "Mesa DRI Intel(R) HD Graphics / swrast", true},
      {"opengles2", "Google SwiftShader", true},
      {"direct3d11", "Microsoft Basic Render Driver", true},
      {"direct3d", "Microsoft Basic Display Adapter", true},
      // wined3d names the GL renderer it runs on.
      {"direct3d", "Wine D3D on llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengl", "LLVMPIPE", true},
      {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"opengl", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"direct3d11", "AMD Radeon RX 6600", false},
      {"direct3d", "", false},
      {"metal", "Apple M1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsSoftwareRenderer(c.renderer, c.gpu), c.software) << c.renderer << " / " << c.gpu;
  }
}

}  // namespace

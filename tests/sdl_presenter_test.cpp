// Which renderers count as drawing in software, whatever SDL calls them;
// on Windows, the Direct3D adapter's name they are known by.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/sdl/host.h"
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
      // Under wine: the invented adapter, then the OpenGL beneath.
      {"direct3d", "NVIDIA GeForce GTX 470 (wined3d over llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"direct3d11", "NVIDIA GeForce GTX 470 (wined3d over AMD Radeon RX 6600 (radeonsi, navi23))", false},
      // Windows' own OpenGL 1.1, drawn in software.
      {"opengl", "GDI Generic", true},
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

#if defined(_WIN32)
// Direct3D 9's and 11's devices name the adapter they were made on (under
// wine, the one wine invents), and asking leaves no SDL error.
TEST(SdlPresenter, Direct3DRenderersNameTheirAdapter) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  for (const char* driver : {"direct3d", "direct3d11"}) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    ASSERT_NE(renderer, nullptr) << driver << ": " << SDL_GetError();
    SDL_ClearError();
    const std::string adapter = platform::HostRendererAdapter(renderer);
    EXPECT_FALSE(adapter.empty()) << driver;
    EXPECT_STREQ(SDL_GetError(), "") << driver;
    std::printf("%s: %s\n", driver, adapter.c_str());
    SDL_DestroyRenderer(renderer);
  }
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
#endif

}  // namespace

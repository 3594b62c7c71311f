// How the window shows the monitor's picture. Where SDL has an accelerated
// renderer, a streaming texture is updated from the changed rows and
// presented, scaled "sharp" (the largest whole multiple, then one smoothing
// pass to the 4:3 rectangle) or plain nearest; with vsync the present waits
// for the display's refresh, without it the caller paces presents to the
// display's rate. With only a software renderer (a virtual X server, a
// virtual machine, Mesa's llvmpipe, softpipe or swrast, SwiftShader,
// Microsoft's basic render driver) the window surface is painted by our own
// scaler, only where the picture changed.
//
// VEXILUNE_PRESENT=surface or renderer forces one path (renderer even on a
// software renderer); VEXILUNE_SCALING=nearest turns the smoothing pass off.
//
// Threads: everything here runs on the main thread, the one that made the
// window and pumps SDL's events.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/monitor.h"

namespace platform {

// A scan-out's pixels: width × height, row after row, 0x00RRGGBB.
struct PictureView {
  std::span<const uint32_t> pixels;
  int width = 0;
  int height = 0;
};

class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;
  // Shows the picture. `changes` are those since the last call; `repaint`
  // asks for the whole window (it was resized, exposed, or went to or from
  // full screen). False when this path cannot show pictures any more (the
  // renderer's, when a texture could not be made); the presenters made
  // below never give up: they fall back to the surface themselves.
  virtual bool Present(const PictureView& picture, const PictureChanges& changes, bool repaint) = 0;
  // "surface" or "renderer", with the renderer's name ("opengl: llvmpipe ...").
  virtual std::string Description() const = 0;
  // Whether the caller paces presents to RefreshHz(): a renderer without
  // vsync. The surface and a renderer with vsync need none (the surface
  // shows each scan-out as the program's grid brings it).
  virtual bool NeedsPacing() const { return false; }
  // Whether each picture shows as soon as it is presented, the program's
  // retrace grid being the only clock (the surface): the caller may then
  // present on that grid rather than at each scan-out.
  virtual bool FollowsRetrace() const { return false; }
};

enum class Scaling { Sharp, Nearest };

// Whether a renderer draws in software, whatever SDL calls it: from SDL's
// renderer name ("software", "opengl", "direct3d", ...) and the name of the
// GPU behind it (OpenGL's renderer string, Direct3D's adapter description),
// which may be empty when unknown.
bool IsSoftwareRenderer(std::string_view sdl_renderer, std::string_view gpu_name);

enum class Presentation { Surface, Renderer };

// The path the environment forces (VEXILUNE_PRESENT), or else the renderer
// where `accelerated` (which is asked only then) says SDL's renderer is an
// accelerated one. A value of VEXILUNE_PRESENT or VEXILUNE_SCALING that is
// not one of the accepted ones is named on stderr, once, with those.
Presentation ChoosePresentation(bool (*accelerated)());

// Whether SDL's renderer for a window is accelerated, asked of a hidden
// window; SDL's video must be up.
bool RendererIsAccelerated();

// The window flags the path needs; pass them to SDL_CreateWindow.
uint32_t PresenterWindowFlags(Presentation presentation);

// Starts the path for the window: accelerated with vsync, else accelerated
// without (paced by the caller), else the surface. A renderer that later
// cannot make a texture (a picture larger than it takes) is destroyed, and
// the surface shows that picture and the ones after it. Never null.
std::unique_ptr<WindowPresenter> MakeWindowPresenter(SDL_Window* window, Presentation presentation);

// The window surface painted by our scaler, the fallback of every path.
std::unique_ptr<WindowPresenter> MakeSurfacePresenter(SDL_Window* window);

// The display's refresh rate for the window, or the retrace's 70.086 Hz
// when SDL reports none.
double RefreshHz(SDL_Window* window);

}  // namespace platform

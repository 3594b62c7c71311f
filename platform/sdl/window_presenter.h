// How the window shows the monitor's picture. Where SDL has an accelerated
// renderer, a streaming texture is updated from the changed rows and a
// thread of its own presents it at each display refresh (vsync), scaled
// "sharp" (the largest whole multiple, then one smoothing pass to the 4:3
// rectangle) or plain nearest. With only a software renderer (a virtual X
// server, a virtual machine, Mesa's llvmpipe, softpipe or swrast) the window
// surface is painted by our own scaler, only where the picture changed.
//
// VEXILUNE_PRESENT=surface or renderer forces one path (renderer even on a
// software OpenGL); VEXILUNE_SCALING=nearest turns the smoothing pass off.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/monitor.h"

namespace platform {

class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;
  // Shows the monitor's picture. `changes` are those since the last call;
  // `repaint` asks for the whole window (it was resized, exposed, or went
  // to or from full screen). Called on the thread that made the window.
  virtual void Present(const Monitor& monitor, const PictureChanges& changes, bool repaint) = 0;
  // "surface" or "renderer", with the renderer's name ("opengl: llvmpipe ...").
  virtual std::string Description() const = 0;
};

enum class Scaling { Sharp, Nearest };

// Whether a GPU's name (OpenGL's renderer string) is one of Mesa's software
// rasterisers.
bool IsSoftwareRasteriser(std::string_view gl_renderer);

enum class Presentation { Surface, Renderer };

// The path the environment forces, or else the renderer where `accelerated`
// (which is asked only then) says SDL's renderer is an accelerated one.
Presentation ChoosePresentation(bool (*accelerated)());

// Whether SDL's renderer for a window is accelerated, asked of a hidden
// window; SDL's video must be up.
bool RendererIsAccelerated();

// The window flags the path needs; pass them to SDL_CreateWindow.
uint32_t PresenterWindowFlags(Presentation presentation);

// Starts the path for the window. Never null: the surface is the fallback
// for every failure of the renderer's.
std::unique_ptr<WindowPresenter> MakeWindowPresenter(SDL_Window* window, Presentation presentation);

}  // namespace platform

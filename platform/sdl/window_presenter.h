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

// The window flags the presentation chosen by the environment needs; pass
// them to SDL_CreateWindow, then MakeWindowPresenter with the window.
uint32_t PresenterWindowFlags();

// Chooses the path from what SDL reports for the window (or what the
// environment forces) and starts it. Never null: the surface path is the
// fallback for every failure of the renderer's.
std::unique_ptr<WindowPresenter> MakeWindowPresenter(SDL_Window* window);

}  // namespace platform

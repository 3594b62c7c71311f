// The two ways the window shows the picture: the window surface painted by
// our scaler, and SDL's renderer.
#include "platform/sdl/window_presenter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/picture_fit.h"
#include "platform/core/retrace.h"
#include "platform/core/text_raster.h"
#include "platform/sdl/host.h"
#include "platform/sdl/scaler.h"

namespace platform {
namespace {

enum class Forced { Nothing, Surface, Renderer };

// A value the program does not know is named once, with the ones it does.
void NoteUnknownValue(const char* variable, std::string_view value, const char* accepted) {
  std::fprintf(stderr, "vexilune: %s=%.*s is not known; it takes %s\n", variable, static_cast<int>(value.size()),
               value.data(), accepted);
}

Forced ForcedPresentation(bool note_unknown = false) {
  const char* value = std::getenv("VEXILUNE_PRESENT");
  if (value == nullptr || *value == '\0') return Forced::Nothing;
  const std::string_view name = value;
  if (name == "surface") return Forced::Surface;
  if (name == "renderer") return Forced::Renderer;
  if (note_unknown) NoteUnknownValue("VEXILUNE_PRESENT", name, "surface or renderer");
  return Forced::Nothing;
}

Scaling ChosenScaling(bool note_unknown = false) {
  const char* value = std::getenv("VEXILUNE_SCALING");
  if (value == nullptr || *value == '\0') return Scaling::Sharp;
  const std::string_view name = value;
  if (name == "nearest") return Scaling::Nearest;
  if (name != "sharp" && note_unknown) NoteUnknownValue("VEXILUNE_SCALING", name, "sharp or nearest");
  return Scaling::Sharp;
}

// ---------------------------------------------------------------------------
// The window surface.

class SurfacePresenter final : public WindowPresenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  ~SurfacePresenter() override {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
  }

  bool Present(const PictureView& picture, const PictureChanges& changes, bool repaint) override;
  std::string Description() const override { return "surface"; }
  bool FollowsRetrace() const override { return true; }

 private:
  bool Prepare(SDL_Surface* surface, int source_width, int source_height);
  void ShowAll(SDL_Surface* surface);

  SDL_Window* window_;
  SDL_Surface* painted_surface_ = nullptr;
  // Painted in the surface's own 0x00RRGGBB pixels, or in these and blitted.
  SDL_Surface* staging_ = nullptr;
  ScaleMap map_;
  // The window does not show the whole picture yet.
  bool stale_ = true;
};

// Fetches the scale map for the surface (SDL renews it after a resize);
// false when there is nothing to paint on.
bool SurfacePresenter::Prepare(SDL_Surface* surface, int source_width, int source_height) {
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return false;
  if (surface == painted_surface_ && map_.window_width == surface->w && map_.window_height == surface->h &&
      map_.source_width == source_width && map_.source_height == source_height) {
    return true;
  }
  map_ = BuildScaleMap(source_width, source_height, surface->w, surface->h);
  painted_surface_ = surface;
  stale_ = true;
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  const SDL_PixelFormat& format = *surface->format;
  if (format.BytesPerPixel != 4 || format.Rmask != 0xFF0000u || format.Gmask != 0xFF00u || format.Bmask != 0xFFu) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (staging_ == nullptr) return false;
  }
  return true;
}

void SurfacePresenter::ShowAll(SDL_Surface* surface) {
  if (staging_ != nullptr) SDL_BlitSurface(staging_, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window_);
}

// Only the spans that changed are scaled, and the few bands around them
// are handed to the window; when those cover half of it or more, the whole
// window is (a virtual X server copies a whole image with one move, a part
// of it by a slower path).
bool SurfacePresenter::Present(const PictureView& picture, const PictureChanges& changes, bool repaint) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!Prepare(surface, picture.width, picture.height)) {
    stale_ = true;
    return true;
  }
  SDL_Surface* target = staging_ != nullptr ? staging_ : surface;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
    stale_ = true;
    return true;
  }
  const WindowPixels pixels{static_cast<uint32_t*>(target->pixels), target->pitch / 4};
  if (stale_ || repaint || changes.whole) {
    ScaleFrame(picture.pixels, map_, 0, pixels);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    ShowAll(surface);
    stale_ = false;
    return true;
  }
  PaintSpans(picture.pixels, changes.spans, map_, pixels);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  std::array<SDL_Rect, kMostBands> rects{};
  int count = 0;
  int64_t area = 0;
  for (const SourceBand& band : changes.bands) {
    const PixelRect painted = BandWindowRect(map_, band);
    if (painted.width <= 0 || painted.height <= 0) continue;
    rects[count++] = {painted.x, painted.y, painted.width, painted.height};
    area += int64_t{painted.width} * painted.height;
  }
  if (count == 0) return true;
  if (area * 2 >= int64_t{surface->w} * surface->h) {
    ShowAll(surface);
    return true;
  }
  for (int i = 0; staging_ != nullptr && i < count; ++i) {
    SDL_Rect to = rects[i];
    SDL_BlitSurface(staging_, &rects[i], surface, &to);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
  return true;
}

// ---------------------------------------------------------------------------
// SDL's renderer, on the main thread: the changed rows go into a streaming
// texture, which is drawn and presented. SDL's own window-event watchers see
// every event, so its renderer follows the window's size itself.

class RendererPresenter final : public WindowPresenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, Scaling scaling, bool vsync, std::string description)
      : renderer_(renderer), scaling_(scaling), vsync_(vsync), description_(std::move(description)) {}

  ~RendererPresenter() override {
    if (multiple_ != nullptr) SDL_DestroyTexture(multiple_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    SDL_DestroyRenderer(renderer_);
  }

  // The texture for the first picture (text mode's size): false when the
  // renderer cannot make one.
  bool Start() { return MakePicture(kTextPixelWidth, kTextPixelHeight); }

  bool Present(const PictureView& picture, const PictureChanges& changes, bool repaint) override;
  std::string Description() const override { return "renderer: " + description_; }
  bool NeedsPacing() const override { return !vsync_; }

 private:
  bool MakePicture(int width, int height);
  void Draw();

  SDL_Renderer* renderer_;
  const Scaling scaling_;
  const bool vsync_;
  const std::string description_;
  SDL_Texture* picture_ = nullptr;
  int picture_width_ = 0;
  int picture_height_ = 0;
  // The texture does not hold the whole picture yet.
  bool stale_ = true;
  SDL_Texture* multiple_ = nullptr;
  int multiple_width_ = 0;
  int multiple_height_ = 0;
  int output_width_ = 0;
  int output_height_ = 0;
};

bool RendererPresenter::MakePicture(int width, int height) {
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  stale_ = true;
  if (picture_ == nullptr) return false;
  SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  picture_width_ = width;
  picture_height_ = height;
  return true;
}

// The rows the bands cover (whole rows: one update a band) go into the
// texture, then the window is drawn anew.
bool RendererPresenter::Present(const PictureView& picture, const PictureChanges& changes, bool repaint) {
  if (picture.width <= 0 || picture.height <= 0) return true;
  if (picture_ == nullptr || picture_width_ != picture.width || picture_height_ != picture.height) {
    if (!MakePicture(picture.width, picture.height)) return false;
  }
  const int pitch = picture_width_ * static_cast<int>(sizeof(uint32_t));
  if (stale_ || changes.whole) {
    if (SDL_UpdateTexture(picture_, nullptr, picture.pixels.data(), pitch) != 0) return true;
    stale_ = false;
  } else {
    for (const SourceBand& band : changes.bands) {
      if (band.top >= band.bottom) continue;
      const SDL_Rect rect{0, band.top, picture_width_, band.bottom - band.top};
      SDL_UpdateTexture(picture_, &rect, picture.pixels.data() + std::ptrdiff_t{band.top} * picture_width_, pitch);
    }
    if (changes.bands.empty() && !repaint) return true;
  }
  Draw();
  return true;
}

// Sharp scaling draws the picture at the largest whole multiple that fits
// into a texture of that size (every pixel a square), then that texture
// once, smoothed, onto the 4:3 rectangle; nearest draws the picture there
// at once. The size is the drawable's: on a high-DPI display, its pixels.
void RendererPresenter::Draw() {
  int output_width = 0;
  int output_height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &output_width, &output_height) != 0) return;
  if (output_width != output_width_ || output_height != output_height_) {
    SDL_RenderSetViewport(renderer_, nullptr);
    output_width_ = output_width;
    output_height_ = output_height;
  }
  const PixelRect fit = LetterboxRect(output_width, output_height);
  const SDL_Rect picture{fit.x, fit.y, fit.width, fit.height};
  const int k = WholeMultiple(picture_width_, picture_height_, fit);
  const bool direct =
      scaling_ == Scaling::Nearest || (k * picture_width_ == fit.width && k * picture_height_ == fit.height);
  if (!direct &&
      (multiple_ == nullptr || multiple_width_ != k * picture_width_ || multiple_height_ != k * picture_height_)) {
    if (multiple_ != nullptr) SDL_DestroyTexture(multiple_);
    multiple_width_ = k * picture_width_;
    multiple_height_ = k * picture_height_;
    multiple_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, multiple_width_,
                                  multiple_height_);
    if (multiple_ != nullptr) {
      SDL_SetTextureBlendMode(multiple_, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(multiple_, SDL_ScaleModeLinear);
    }
  }
  SDL_Texture* shown = picture_;
  if (!direct && multiple_ != nullptr && SDL_SetRenderTarget(renderer_, multiple_) == 0) {
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = multiple_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

// ---------------------------------------------------------------------------
// The renderer until it cannot go on (a texture it could not make), then the
// window surface, which is shown the whole picture at once.

class FallingBackPresenter final : public WindowPresenter {
 public:
  FallingBackPresenter(SDL_Window* window, std::unique_ptr<WindowPresenter> renderer)
      : window_(window), shown_(std::move(renderer)) {}

  bool Present(const PictureView& picture, const PictureChanges& changes, bool repaint) override {
    if (shown_->Present(picture, changes, repaint)) return true;
    // The renderer and its textures go before the surface comes.
    shown_.reset();
    shown_ = MakeSurfacePresenter(window_);
    return shown_->Present(picture, PictureChanges{true, {}, {}}, true);
  }
  std::string Description() const override { return shown_->Description(); }
  bool NeedsPacing() const override { return shown_->NeedsPacing(); }

 private:
  SDL_Window* window_;
  std::unique_ptr<WindowPresenter> shown_;
};

// OpenGL's renderer string for the context current on this thread.
std::string GlRendererName() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// The OpenGL that wined3d draws with: asked of a context of its own on a
// hidden window.
std::string WineGlRenderer() {
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (window == nullptr) return {};
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
    name = GlRendererName();
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return name;
}

// The name of the GPU behind a renderer: OpenGL's renderer string (its
// context is current on this thread), or Direct3D's adapter description;
// under wine, whose adapter is an invented one, with the OpenGL beneath
// Direct3D. Empty where unknown.
std::string GpuName(SDL_Renderer* renderer, const SDL_RendererInfo& info) {
  const std::string_view name = info.name;
  if (name.starts_with("opengl")) return GlRendererName();
  if (!name.starts_with("direct3d")) return {};
  const std::string adapter = HostRendererAdapter(renderer);
  if (!HostUnderWine()) return adapter;
  return (adapter.empty() ? "" : adapter + " ") + "(wined3d over " + WineGlRenderer() + ")";
}

// An accelerated renderer for the window that draws on a GPU (any renderer
// at all when forced), with vsync where it can have it; null if none.
SDL_Renderer* AcceleratedRenderer(SDL_Window* window, bool forced, bool& vsync, std::string& description) {
  constexpr uint32_t kFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  vsync = true;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, kFlags | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) {
    vsync = false;
    renderer = SDL_CreateRenderer(window, -1, kFlags);
  }
  if (renderer == nullptr) return nullptr;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  vsync = vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  const std::string gpu = GpuName(renderer, info);
  description = info.name + (gpu.empty() ? "" : ": " + gpu);
  const bool software = (info.flags & SDL_RENDERER_ACCELERATED) == 0 ||
                        (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0 || IsSoftwareRenderer(info.name, gpu);
  if (software && !forced) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return renderer;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view sdl_renderer, std::string_view gpu_name) {
  // SDL's own software renderer, and the GPU names of software rasterisers:
  // Mesa's, Google's, Windows' fallback adapter and its OpenGL 1.1, and
  // wined3d's description of a Mesa software OpenGL under it.
  static constexpr std::array<std::string_view, 7> kSoftwareGpus{"llvmpipe",
                                                                 "softpipe",
                                                                 "swrast",
                                                                 "swiftshader",
                                                                 "microsoft basic render driver",
                                                                 "microsoft basic display adapter",
                                                                 "gdi generic"};
  if (sdl_renderer == "software") return true;
  std::string lower(gpu_name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(kSoftwareGpus.begin(), kSoftwareGpus.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

Presentation ChoosePresentation(bool (*accelerated)()) {
  ChosenScaling(true);
  switch (ForcedPresentation(true)) {
    case Forced::Surface:
      return Presentation::Surface;
    case Forced::Renderer:
      return Presentation::Renderer;
    case Forced::Nothing:
      break;
  }
  return accelerated() ? Presentation::Renderer : Presentation::Surface;
}

bool RendererIsAccelerated() {
  SDL_Window* window =
      SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | PresenterWindowFlags(Presentation::Renderer));
  if (window == nullptr) return false;
  std::string description;
  bool vsync = false;
  SDL_Renderer* renderer = AcceleratedRenderer(window, false, vsync, description);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return renderer != nullptr;
}

uint32_t PresenterWindowFlags(Presentation presentation) {
  if (presentation == Presentation::Surface) return 0;
  // A window made for OpenGL from the start, so that SDL's OpenGL renderer
  // need not make it anew (under another window id) when it starts.
  uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
#if !defined(_WIN32)
  flags |= SDL_WINDOW_OPENGL;
#endif
  return flags;
}

std::unique_ptr<WindowPresenter> MakeSurfacePresenter(SDL_Window* window) {
  // The window surface is painted by our own scaler.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<SurfacePresenter>(window);
}

std::unique_ptr<WindowPresenter> MakeWindowPresenter(SDL_Window* window, Presentation presentation) {
  if (presentation == Presentation::Renderer) {
    const bool forced = ForcedPresentation() == Forced::Renderer;
    std::string description;
    bool vsync = false;
    if (SDL_Renderer* renderer = AcceleratedRenderer(window, forced, vsync, description)) {
      auto presenter = std::make_unique<RendererPresenter>(renderer, ChosenScaling(), vsync, description);
      if (presenter->Start()) return std::make_unique<FallingBackPresenter>(window, std::move(presenter));
    }
    if (forced) std::fprintf(stderr, "vexilune: no renderer for the window here; the window surface shows it\n");
  }
  return MakeSurfacePresenter(window);
}

double RefreshHz(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return retrace::kHz;
}

}  // namespace platform

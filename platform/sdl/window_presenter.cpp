// The two ways the window shows the picture: the window surface painted by
// our scaler, and SDL's renderer presenting on a thread of its own.
#include "platform/sdl/window_presenter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/picture_fit.h"
#include "platform/sdl/scaler.h"

namespace platform {
namespace {

enum class Forced { Nothing, Surface, Renderer };

Forced ForcedPresentation() {
  const char* value = std::getenv("VEXILUNE_PRESENT");
  if (value == nullptr) return Forced::Nothing;
  const std::string_view name = value;
  if (name == "surface") return Forced::Surface;
  if (name == "renderer") return Forced::Renderer;
  return Forced::Nothing;
}

Scaling ChosenScaling() {
  const char* value = std::getenv("VEXILUNE_SCALING");
  return value != nullptr && std::string_view(value) == "nearest" ? Scaling::Nearest : Scaling::Sharp;
}

// ---------------------------------------------------------------------------
// The window surface.

class SurfacePresenter final : public WindowPresenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  ~SurfacePresenter() override {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
  }

  void Present(const Monitor& monitor, const PictureChanges& changes, bool repaint) override;
  std::string Description() const override { return "surface"; }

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
void SurfacePresenter::Present(const Monitor& monitor, const PictureChanges& changes, bool repaint) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!Prepare(surface, monitor.Width(), monitor.Height())) {
    stale_ = true;
    return;
  }
  SDL_Surface* target = staging_ != nullptr ? staging_ : surface;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
    stale_ = true;
    return;
  }
  const WindowPixels pixels{static_cast<uint32_t*>(target->pixels), target->pitch / 4};
  if (stale_ || repaint || changes.whole) {
    ScaleFrame(monitor.Pixels(), map_, 0, pixels);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    ShowAll(surface);
    stale_ = false;
    return;
  }
  PaintSpans(monitor.Pixels(), changes.spans, map_, pixels);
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
  if (count == 0) return;
  if (area * 2 >= int64_t{surface->w} * surface->h) {
    ShowAll(surface);
    return;
  }
  for (int i = 0; staging_ != nullptr && i < count; ++i) {
    SDL_Rect to = rects[i];
    SDL_BlitSurface(staging_, &rects[i], surface, &to);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
}

// ---------------------------------------------------------------------------
// SDL's renderer. The main thread hands each changed picture over; the
// present thread uploads the changed rows and presents, waiting for the
// display's refresh, so every refresh shows the latest scan-out while the
// program's retraces keep their own grid.

class RendererPresenter final : public WindowPresenter {
 public:
  RendererPresenter(SDL_Window* window, SDL_Renderer* renderer, Scaling scaling, std::string description)
      : window_(window), renderer_(renderer), scaling_(scaling), description_(std::move(description)) {
    SDL_SetEventFilter(&RendererPresenter::FilterWindowEvent, this);
    thread_ = std::thread([this] { Run(); });
  }

  ~RendererPresenter() override {
    SDL_SetEventFilter(nullptr, nullptr);
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (multiple_ != nullptr) SDL_DestroyTexture(multiple_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    SDL_DestroyRenderer(renderer_);
  }

  void Present(const Monitor& monitor, const PictureChanges& changes, bool repaint) override;
  std::string Description() const override { return "renderer: " + description_; }

 private:
  static int FilterWindowEvent(void* user, SDL_Event* event);
  void Run();
  bool Upload(int width, int height, int top, int bottom);
  void Draw();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  const Scaling scaling_;
  const std::string description_;

  // Handed over under the lock: the latest picture and the rows of it not
  // yet uploaded.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<uint32_t> latest_;
  int width_ = 0;
  int height_ = 0;
  int dirty_top_ = 0;
  int dirty_bottom_ = 0;
  bool fresh_ = false;
  bool stop_ = false;

  // The present thread's own.
  std::vector<uint32_t> rows_;
  SDL_Texture* picture_ = nullptr;
  int picture_width_ = 0;
  int picture_height_ = 0;
  SDL_Texture* multiple_ = nullptr;
  int multiple_width_ = 0;
  int multiple_height_ = 0;
  int output_width_ = 0;
  int output_height_ = 0;
  std::thread thread_;
};

void RendererPresenter::Present(const Monitor& monitor, const PictureChanges& changes, bool repaint) {
  {
    std::lock_guard lock(mutex_);
    const std::span<const uint32_t> pixels = monitor.Pixels();
    const bool resized = monitor.Width() != width_ || monitor.Height() != height_;
    if (resized || changes.whole) {
      width_ = monitor.Width();
      height_ = monitor.Height();
      latest_.assign(pixels.begin(), pixels.end());
      dirty_top_ = 0;
      dirty_bottom_ = height_;
    } else {
      for (const SourceBand& band : changes.bands) {
        std::copy(pixels.begin() + std::ptrdiff_t{band.top} * width_,
                  pixels.begin() + std::ptrdiff_t{band.bottom} * width_,
                  latest_.begin() + std::ptrdiff_t{band.top} * width_);
        if (dirty_top_ >= dirty_bottom_) {
          dirty_top_ = band.top;
          dirty_bottom_ = band.bottom;
        } else {
          dirty_top_ = std::min(dirty_top_, band.top);
          dirty_bottom_ = std::max(dirty_bottom_, band.bottom);
        }
      }
    }
    fresh_ = fresh_ || repaint || changes.whole || !changes.bands.empty();
  }
  wake_.notify_one();
}

// SDL's renderer watches the window's events on the thread that pumps them
// and, on a new size, queues a viewport command there, while the present
// thread builds its own commands. The events that do that go no further:
// the present thread is told to draw again and sets the viewport itself
// (the program only repaints on them). The filter runs where events are
// pumped, before SDL's watchers.
int RendererPresenter::FilterWindowEvent(void* user, SDL_Event* event) {
  auto& self = *static_cast<RendererPresenter*>(user);
  if (event->type != SDL_WINDOWEVENT || event->window.windowID != SDL_GetWindowID(self.window_)) return 1;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      break;
    default:
      return 1;
  }
  {
    std::lock_guard lock(self.mutex_);
    self.fresh_ = true;
  }
  self.wake_.notify_one();
  return 0;
}

// Rows [top, bottom) of `rows_` into the texture, which is made anew when
// the picture's size changed.
bool RendererPresenter::Upload(int width, int height, int top, int bottom) {
  if (picture_ == nullptr || picture_width_ != width || picture_height_ != height) {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (picture_ == nullptr) return false;
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    picture_width_ = width;
    picture_height_ = height;
    top = 0;
    bottom = height;
  }
  if (top >= bottom) return true;
  const SDL_Rect rect{0, top, picture_width_, bottom - top};
  return SDL_UpdateTexture(picture_, &rect, rows_.data() + std::ptrdiff_t{top} * picture_width_,
                           picture_width_ * static_cast<int>(sizeof(uint32_t))) == 0;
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

void RendererPresenter::Run() {
  while (true) {
    int top = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || fresh_; });
      if (stop_) return;
      fresh_ = false;
      if (rows_.size() != latest_.size()) {
        rows_.resize(latest_.size());
        dirty_top_ = 0;
        dirty_bottom_ = height_;
      }
      width = width_;
      height = height_;
      top = dirty_top_;
      bottom = dirty_bottom_;
      std::copy(latest_.begin() + std::ptrdiff_t{top} * width_, latest_.begin() + std::ptrdiff_t{bottom} * width_,
                rows_.begin() + std::ptrdiff_t{top} * width_);
      dirty_top_ = dirty_bottom_ = 0;
    }
    if (width > 0 && Upload(width, height, top, bottom)) Draw();
  }
}

// The renderer SDL picks for the window, if it is an accelerated one (or
// any renderer at all when forced), with its name.
SDL_Renderer* AcceleratedRenderer(SDL_Window* window, bool forced, std::string& description) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) return nullptr;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  description = info.name;
  bool software = (info.flags & SDL_RENDERER_ACCELERATED) == 0 || std::string_view(info.name) == "software" ||
                  (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0;
  if (std::string_view(info.name).starts_with("opengl")) {
    // The renderer's context is current on this thread now.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
    if (name != nullptr) {
      description += std::string(": ") + reinterpret_cast<const char*>(name);
      software = software || IsSoftwareRasteriser(reinterpret_cast<const char*>(name));
    }
    // The present thread makes it current there.
    SDL_GL_MakeCurrent(window, nullptr);
  }
  if (software && !forced) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return renderer;
}

}  // namespace

bool IsSoftwareRasteriser(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const std::string_view name : {"llvmpipe", "softpipe", "swrast"}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

Presentation ChoosePresentation(bool (*accelerated)()) {
  switch (ForcedPresentation()) {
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
  SDL_Renderer* renderer = AcceleratedRenderer(window, false, description);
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

std::unique_ptr<WindowPresenter> MakeWindowPresenter(SDL_Window* window, Presentation presentation) {
  if (presentation == Presentation::Renderer) {
    std::string description;
    if (SDL_Renderer* renderer = AcceleratedRenderer(window, ForcedPresentation() == Forced::Renderer, description)) {
      return std::make_unique<RendererPresenter>(window, renderer, ChosenScaling(), description);
    }
  }
  // The window surface is painted by our own scaler.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<SurfacePresenter>(window);
}

}  // namespace platform

// The SDL2 backend: a window surface painted by our own scaler, a virtual
// retrace on the monotonic clock, and SDL key events fed to the keyboard.
#include "platform/sdl/sdl_pc.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/charset.h"
#include "platform/core/music_host.h"
#include "platform/core/real_time_pc.h"
#include "platform/core/text_raster.h"
#include "platform/sdl/changed_bands.h"
#include "platform/sdl/host.h"
#include "platform/sdl/library_messages.h"
#include "platform/sdl/scaler.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_scancodes.h"
#include "platform/sdl/window_size.h"

namespace platform {
namespace {

constexpr int kDefaultWindowWidth = 960;
constexpr int kDefaultWindowHeight = 720;

class SdlPc final : public RealTimePc {
 public:
  explicit SdlPc(SDL_Window* window) : RealTimePc(HostMonotonicNs()), window_(window) {
    SetMusicHost(MakeSdlMusicHost(*this));
    SDL_StartTextInput();
    ScanOut();
  }

  ~SdlPc() override {
    // The music host may hold an SDL audio device: close it before SDL goes.
    SetMusicHost(nullptr);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
    HostFinished();
  }

 protected:
  // Every event SDL holds is taken at each pump, so a close or a signal is
  // never queued behind keys; the keys go to the PC's bounded queue.
  void PumpEvents(bool stop_after_key) override {
    if (HostQuitAsked()) RequestQuit();
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) HandleEvent(event);
    DeliverKeyEvents(stop_after_key);
  }

  // Key waits sleep on the clock (the base class's wait), not in
  // SDL_WaitEventTimeout: under X11 that wait wakes itself with a message sent
  // to our window over a second connection, and one still on its way when
  // the window is destroyed at the end makes Xlib print an error and exit
  // the program with status 1 after the goodbye.
  uint64_t NowNs() const override { return HostMonotonicNs(); }
  void SleepUntilNs(uint64_t deadline_ns) override { HostSleepUntilNs(deadline_ns); }

  void ScanOut() override;

 private:
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void ToggleFullScreen();
  void FitToShownWindow(const SDL_Surface& surface, int& width, int& height);
  bool PrepareSurface(SDL_Surface* surface, int source_width, int source_height);
  void ScanOutGraphics(SDL_Surface* surface);
  void ScanOutText(SDL_Surface* surface);
  bool TextPictureUnchanged(bool cursor_on) const;
  void Paint(SDL_Surface* surface, std::span<const uint8_t> source, const std::array<uint32_t, 256>& colours);
  void PaintChangedBands(SDL_Surface* surface);

  SDL_Window* window_;
  uint8_t last_press_scan_ = 0;
  // What the window shows now, to repaint the text screen only on change.
  bool repaint_ = true;
  SDL_Surface* painted_surface_ = nullptr;
  bool ask_window_size_ = true;
  int shown_width_ = 0;
  int shown_height_ = 0;
  VideoMode painted_mode_ = VideoMode::Text;
  TextScreen::Cells painted_cells_{};
  std::array<uint8_t, kScreenBytes> painted_memory_{};
  std::array<Rgb6, kPaletteEntries> painted_palette_{};
  std::array<uint32_t, kPaletteEntries> painted_colours_{};  // the palette in the surface's format
  int painted_cursor_column_ = -1;
  int painted_cursor_row_ = -1;
  bool painted_cursor_on_ = false;
  ScaleMap map_;
  SDL_Surface* staging_ = nullptr;
  std::vector<uint8_t> text_pixels_ = std::vector<uint8_t>(kTextPixelWidth * kTextPixelHeight);
};

void SdlPc::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
      repaint_ = true;
      ask_window_size_ = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_KEYUP: {
      const uint8_t scan_code = PcScanCodeFromSdl(event.key.keysym.scancode);
      if (scan_code != 0) PushKeyEvent(RawKeyEvent{static_cast<uint8_t>(scan_code | scan::ReleaseBit), {}});
      break;
    }
    case SDL_TEXTINPUT:
      // The press already showed on the port; the text only types its keys.
      for (const TypedKey& key : TypedKeysFromText(event.text.text, last_press_scan_)) {
        PushKeyEvent(RawKeyEvent{last_press_scan_, key});
      }
      break;
    default:
      break;
  }
}

void SdlPc::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sdl_scancode = key.keysym.scancode;
  const bool alt_held = (key.keysym.mod & KMOD_ALT) != 0;
  const bool is_enter = sdl_scancode == SDL_SCANCODE_RETURN || sdl_scancode == SDL_SCANCODE_KP_ENTER;
  if (key.repeat == 0 && ((is_enter && alt_held) || sdl_scancode == SDL_SCANCODE_F11)) ToggleFullScreen();
  const uint8_t scan_code = PcScanCodeFromSdl(sdl_scancode);
  if (scan_code == 0) return;
  last_press_scan_ = scan_code;
  PushKeyEvent(RawKeyEvent{scan_code, TypedKeyFromKeyDown(sdl_scancode, alt_held)});
}

void SdlPc::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  repaint_ = true;
  ask_window_size_ = true;
}

// SDL takes a full-screen request as carried out at once, but without a
// window manager nobody carries it out and the window keeps its size: the
// picture is laid out for the size the window has on the screen, within
// the surface. It is asked after every window event and surface change,
// and then every frame for as long as the two differ, since a window
// manager's resize arrives later.
void SdlPc::FitToShownWindow(const SDL_Surface& surface, int& width, int& height) {
  if (ask_window_size_ && !ShownWindowSize(window_, shown_width_, shown_height_)) {
    shown_width_ = surface.w;
    shown_height_ = surface.h;
  }
  ask_window_size_ = shown_width_ != surface.w || shown_height_ != surface.h;
  width = std::clamp(shown_width_, 1, surface.w);
  height = std::clamp(shown_height_, 1, surface.h);
}

// Fetches the window surface (SDL renews it after a resize) and the scale
// map for it; false when there is nothing to paint on.
bool SdlPc::PrepareSurface(SDL_Surface* surface, int source_width, int source_height) {
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return false;
  if (surface != painted_surface_) ask_window_size_ = true;
  int width = 0;
  int height = 0;
  FitToShownWindow(*surface, width, height);
  if (surface != painted_surface_ || map_.window_width != width || map_.window_height != height ||
      map_.source_width != source_width || map_.source_height != source_height) {
    map_ = BuildScaleMap(source_width, source_height, width, height);
    painted_surface_ = surface;
    repaint_ = true;
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    if (surface->format->BytesPerPixel != 4) {
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (staging_ == nullptr) return false;
    }
  }
  return true;
}

bool SdlPc::TextPictureUnchanged(bool cursor_on) const {
  return !repaint_ && painted_mode_ == VideoMode::Text && painted_cells_ == Text().AllCells() &&
         painted_cursor_column_ == Text().CursorColumn() && painted_cursor_row_ == Text().CursorRow() &&
         painted_cursor_on_ == cursor_on;
}

void SdlPc::Paint(SDL_Surface* surface, std::span<const uint8_t> source, const std::array<uint32_t, 256>& colours) {
  SDL_Surface* target = staging_ != nullptr ? staging_ : surface;
  const SDL_PixelFormat* format = target->format;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  ScaleIndexed(source, map_, colours, SDL_MapRGB(format, 0, 0, 0),
               WindowPixels{static_cast<uint32_t*>(target->pixels), target->pitch / 4});
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (staging_ != nullptr) SDL_BlitSurface(staging_, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window_);
  repaint_ = false;
}

void SdlPc::ScanOut() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (Mode() == VideoMode::Graphics) {
    ScanOutGraphics(surface);
  } else {
    ScanOutText(surface);
  }
}

// Only the spans that changed are scaled, and the few bands around them
// are handed to the window.
void SdlPc::PaintChangedBands(SDL_Surface* surface) {
  SDL_Surface* target = staging_ != nullptr ? staging_ : surface;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const std::vector<SourceBand> bands =
      PaintChanges(painted_memory_, DisplayMemory(), map_, painted_colours_,
                   WindowPixels{static_cast<uint32_t*>(target->pixels), target->pitch / 4});
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  std::array<SDL_Rect, kMostBands> rects{};
  int count = 0;
  for (const SourceBand& band : bands) {
    const PixelRect painted = BandWindowRect(map_, band);
    if (painted.width > 0 && painted.height > 0) rects[count++] = {painted.x, painted.y, painted.width, painted.height};
  }
  for (int i = 0; staging_ != nullptr && i < count; ++i) {
    SDL_Rect to = rects[i];
    SDL_BlitSurface(staging_, &rects[i], surface, &to);
  }
  if (count > 0) SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
}

void SdlPc::ScanOutGraphics(SDL_Surface* surface) {
  if (!PrepareSurface(surface, kScreenWidth, kScreenHeight)) return;
  // With the palette, the mode and the window as they were, what the
  // window shows differs only where the display memory changed; a still
  // frame (a held picture, no stars) needs no paint at all.
  if (!repaint_ && painted_mode_ == VideoMode::Graphics && painted_palette_ == Palette()) {
    PaintChangedBands(surface);
    return;
  }
  std::copy(DisplayMemory().begin(), DisplayMemory().end(), painted_memory_.begin());
  painted_palette_ = Palette();
  const SDL_PixelFormat* format = (staging_ != nullptr ? staging_ : surface)->format;
  for (int i = 0; i < kPaletteEntries; ++i) {
    const Rgb6 entry = painted_palette_[i];
    painted_colours_[i] = SDL_MapRGB(format, Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue));
  }
  Paint(surface, painted_memory_, painted_colours_);
  painted_mode_ = VideoMode::Graphics;
}

void SdlPc::ScanOutText(SDL_Surface* surface) {
  if (!PrepareSurface(surface, kTextPixelWidth, kTextPixelHeight)) return;
  const uint64_t frame = NextRetraceAfter(NowNs());
  const bool cursor_on = Text().CursorVisible() && CursorBlinkOn(frame);
  if (TextPictureUnchanged(cursor_on)) return;
  const SDL_PixelFormat* format = (staging_ != nullptr ? staging_ : surface)->format;
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 16; ++i) {
    colours[i] = SDL_MapRGB(format, kTextColours[i].red, kTextColours[i].green, kTextColours[i].blue);
  }
  RasteriseText(Text(), CharSet8x16(), cursor_on,
                std::span<uint8_t, kTextPixelWidth * kTextPixelHeight>(text_pixels_.data(), text_pixels_.size()));
  Paint(surface, text_pixels_, colours);
  painted_mode_ = VideoMode::Text;
  painted_cells_ = Text().AllCells();
  painted_cursor_column_ = Text().CursorColumn();
  painted_cursor_row_ = Text().CursorRow();
  painted_cursor_on_ = cursor_on;
}

// SDL falls back to its offscreen driver when no display answers, which
// would run the show in a window nobody sees. Unless the user names a
// driver, only drivers that reach a real display are tried, in SDL's order;
// the error then lists why each of them failed.
bool InitVideo(std::string& error) {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    error = SDL_GetError();
    SDL_Quit();
    return false;
  }
  constexpr std::array<std::string_view, 3> kHeadlessDrivers{"offscreen", "dummy", "evdev"};
  error.clear();
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (std::find(kHeadlessDrivers.begin(), kHeadlessDrivers.end(), name) != kHeadlessDrivers.end()) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::string(name).c_str());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    error += (error.empty() ? "" : "; ") + std::string(name) + ": " + SDL_GetError();
    SDL_Quit();
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (error.empty()) error = "no video driver";
  return false;
}

}  // namespace

std::unique_ptr<Pc> OpenSdlPc(std::string& error) {
  // The window surface is painted by our own scaler; a GL texture path costs
  // far more CPU under a software X server.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SilenceLibraryMessages();
  if (!InitVideo(error)) return nullptr;
  HostPrepare();
  SDL_Window* window = SDL_CreateWindow("vexilune", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kDefaultWindowWidth, kDefaultWindowHeight, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  auto pc = std::make_unique<SdlPc>(window);
  // Audio may be missing (no sound card, no server): the music host looks
  // at what opened and plays silently otherwise.
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  return pc;
}

}  // namespace platform

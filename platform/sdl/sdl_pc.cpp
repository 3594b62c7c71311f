// The SDL2 backend: the monitor's picture in a window, a virtual
// retrace on the monotonic clock, and SDL key events fed to the keyboard.
#include "platform/sdl/sdl_pc.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/monitor.h"
#include "platform/core/music_host.h"
#include "platform/core/real_time_pc.h"
#include "platform/core/text_raster.h"
#include "platform/sdl/host.h"
#include "platform/sdl/library_messages.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_scancodes.h"
#include "platform/sdl/window_presenter.h"

namespace platform {
namespace {

constexpr int kDefaultWindowWidth = 960;
constexpr int kDefaultWindowHeight = 720;

class SdlPc final : public RealTimePc {
 public:
  SdlPc(SDL_Window* window, std::unique_ptr<WindowPresenter> presenter)
      : RealTimePc(HostMonotonicNs()), window_(window), presenter_(std::move(presenter)) {
    SetMusicHost(MakeSdlMusicHost(*this));
    SDL_StartTextInput();
    ScanOut();
  }

  ~SdlPc() override {
    // The music host may hold an SDL audio device: close it before SDL goes.
    SetMusicHost(nullptr);
    presenter_.reset();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    HostFinished();
  }

 protected:
  // Every event SDL holds is taken at each pump, so a close or a signal is
  // never queued behind keys; the keys go to the PC's bounded queue.
  void PumpEvents(bool stop_after_key) override {
    if (HostQuitAsked()) RequestQuit();
    HostPumpMessages();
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

  SDL_Window* window_;
  uint8_t last_press_scan_ = 0;
  // The next picture shows on the whole window again.
  bool repaint_ = true;
  int windowed_width_ = 0;
  int windowed_height_ = 0;
  std::unique_ptr<WindowPresenter> presenter_;
  Monitor monitor_;
};

void SdlPc::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
      repaint_ = true;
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

// Leaving full screen asks for the window's size from before once more:
// where no window manager carried the full screen out, SDL would otherwise
// keep the screen's size as the window's.
void SdlPc::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full && windowed_width_ > 0) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  repaint_ = true;
}

void SdlPc::ScanOut() {
  // A graphics picture has no cursor: the same as before the wait.
  if (TakeRescanAfterWait() && Mode() == VideoMode::Graphics && !repaint_) return;
  const bool cursor_on = CursorBlinkOn(NextRetraceAfter(NowNs()));
  // A still frame (a held picture, no stars) needs no paint at all.
  if (!monitor_.ScanOut(*this, cursor_on) && !repaint_) return;
  presenter_->Present(monitor_, monitor_.TakeChanges(), repaint_);
  repaint_ = false;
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

// Whether SDL's renderer is an accelerated one: SDL's video up, a hidden
// window asked. Asked where the host can in a child process: a software
// OpenGL (Mesa's llvmpipe: some 70 MB and a thread per core) is then never
// loaded into the program that will not use it.
bool RendererAnswer() {
  std::string error;
  const bool accelerated = InitVideo(error) && RendererIsAccelerated();
  SDL_Quit();
  return accelerated;
}

bool RendererAccelerated() { return HostAnswerApart(&RendererAnswer); }

}  // namespace

std::unique_ptr<Pc> OpenSdlPc(std::string& error) {
  SilenceLibraryMessages();
  Presentation presentation = ChoosePresentation(&RendererAccelerated);
  if (!InitVideo(error)) return nullptr;
  HostPrepare();
  SDL_Window* window =
      SDL_CreateWindow("vexilune", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWindowWidth,
                       kDefaultWindowHeight, SDL_WINDOW_RESIZABLE | PresenterWindowFlags(presentation));
  if (window == nullptr && presentation == Presentation::Renderer) {
    // No OpenGL after all: the window surface does without.
    presentation = Presentation::Surface;
    window = SDL_CreateWindow("vexilune", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWindowWidth,
                              kDefaultWindowHeight, SDL_WINDOW_RESIZABLE);
  }
  if (window == nullptr) {
    error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // SDL's audio starts with the first output the music asks for: with "No
  // Sound" chosen, no audio driver is loaded, and none of its threads (ALSA's
  // looks for new cards ten times a second) runs beside the show.
  return std::make_unique<SdlPc>(window, MakeWindowPresenter(window, presentation));
}

}  // namespace platform

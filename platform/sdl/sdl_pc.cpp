// The SDL2 backend: the monitor's picture in a window, a virtual
// retrace on the monotonic clock, and SDL key events fed to the keyboard.
#include "platform/sdl/sdl_pc.h"

#include <SDL.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/core/monitor.h"
#include "platform/core/music_host.h"
#include "platform/core/real_time_pc.h"
#include "platform/core/text_raster.h"
#include "platform/sdl/library_messages.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_scancodes.h"
#include "platform/sdl/window_presenter.h"

namespace platform {
namespace {

constexpr int kDefaultWindowWidth = 960;
constexpr int kDefaultWindowHeight = 720;

uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(now.tv_nsec);
}

void SleepUntilMonotonicNs(uint64_t deadline_ns) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000ull);
  at.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000ull);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

// SDL turns SIGINT and SIGTERM into a quit event; a closed terminal's
// SIGHUP is taken the same way, at the next pump. As with those, a SIGHUP
// that was ignored when the program started (nohup) stays ignored.
volatile sig_atomic_t hang_up_seen = 0;

void OnHangUp(int) { hang_up_seen = 1; }

void TakeHangUpAsQuit() {
  struct sigaction action {};
  if (sigaction(SIGHUP, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return;
  action.sa_handler = OnHangUp;
  sigemptyset(&action.sa_mask);
  // The flag is read at the next pump, so the calls it interrupts go on.
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);
}

class SdlPc final : public RealTimePc {
 public:
  SdlPc(SDL_Window* window, std::unique_ptr<WindowPresenter> presenter)
      : RealTimePc(MonotonicNs()), window_(window), presenter_(std::move(presenter)) {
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
  }

 protected:
  // A key pressed and released between two pumps (a quick tap, or events
  // that piled up while the program was busy) would never show its press on
  // the keyboard port: the release waits for the next pump, so every press
  // is seen for at least one frame.
  void PumpEvents(bool stop_after_key) override {
    if (hang_up_seen != 0) RequestQuit();
    std::bitset<SDL_NUM_SCANCODES> pressed_in_this_pump;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (event.type == SDL_KEYUP && pressed_in_this_pump.test(event.key.keysym.scancode)) return;
      SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
      if (event.type == SDL_KEYDOWN) pressed_in_this_pump.set(event.key.keysym.scancode);
      if (HandleEvent(event) && stop_after_key) return;
    }
  }

  // Key waits sleep on the clock (the base class's wait), not in
  // SDL_WaitEventTimeout: under X11 that wait wakes itself with a message sent
  // to our window over a second connection, and one still on its way when
  // the window is destroyed at the end makes Xlib print an error and exit
  // the program with status 1 after the goodbye.
  uint64_t NowNs() const override { return MonotonicNs(); }
  void SleepUntilNs(uint64_t deadline_ns) override { SleepUntilMonotonicNs(deadline_ns); }

  void ScanOut() override;

 private:
  bool HandleEvent(const SDL_Event& event);
  bool HandleKeyDown(const SDL_KeyboardEvent& key);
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

bool SdlPc::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
      repaint_ = true;
      return false;
    case SDL_KEYDOWN:
      return HandleKeyDown(event.key);
    case SDL_KEYUP: {
      const uint8_t scan_code = PcScanCodeFromSdl(event.key.keysym.scancode);
      if (scan_code != 0 && !QuitRequested()) KeyEvent(scan_code | scan::ReleaseBit, nullptr);
      return false;
    }
    case SDL_TEXTINPUT: {
      if (QuitRequested()) return false;
      const std::vector<TypedKey> keys = TypedKeysFromText(event.text.text, last_press_scan_);
      // The press already set the data port; the text only fills the buffer.
      for (const TypedKey& key : keys) KeyEvent(LastScanCode(), &key);
      return !keys.empty();
    }
    default:
      return false;
  }
}

bool SdlPc::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sdl_scancode = key.keysym.scancode;
  const bool alt_held = (key.keysym.mod & KMOD_ALT) != 0;
  const bool is_enter = sdl_scancode == SDL_SCANCODE_RETURN || sdl_scancode == SDL_SCANCODE_KP_ENTER;
  if (key.repeat == 0 && ((is_enter && alt_held) || sdl_scancode == SDL_SCANCODE_F11)) ToggleFullScreen();
  const uint8_t scan_code = PcScanCodeFromSdl(sdl_scancode);
  if (scan_code == 0 || QuitRequested()) return false;
  last_press_scan_ = scan_code;
  const std::optional<TypedKey> typed = TypedKeyFromKeyDown(sdl_scancode, alt_held);
  KeyEvent(scan_code, typed ? &*typed : nullptr);
  return typed.has_value();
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

// Whether SDL's renderer is an accelerated one, asked in a child process:
// a software OpenGL (Mesa's llvmpipe: some 70 MB and a thread per core) is
// then never loaded into the program that will not use it. Any failure of
// the child counts as no.
bool AcceleratedInChild() {
  int ends[2];
  if (pipe(ends) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    // The drivers' messages are no line of the program's.
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
      dup2(nowhere, STDOUT_FILENO);
      dup2(nowhere, STDERR_FILENO);
    }
    std::string error;
    const char answer = InitVideo(error) && RendererIsAccelerated() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = write(ends[1], &answer, 1);
    _exit(0);
  }
  close(ends[1]);
  char answer = 'n';
  if (child > 0) {
    pollfd wait_for{ends[0], POLLIN, 0};
    if (poll(&wait_for, 1, 5'000) != 1 || read(ends[0], &answer, 1) != 1) answer = 'n';
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(ends[0]);
  return answer == 'y';
}

}  // namespace

std::unique_ptr<Pc> OpenSdlPc(std::string& error) {
  // Sleeps end within a few microseconds of their deadline rather than the
  // default 50 µs slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  SilenceLibraryMessages();
  Presentation presentation = ChoosePresentation(&AcceleratedInChild);
  if (!InitVideo(error)) return nullptr;
  TakeHangUpAsQuit();
  SDL_Window* window = SDL_CreateWindow("vexilune", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kDefaultWindowWidth, kDefaultWindowHeight,
                                        SDL_WINDOW_RESIZABLE | PresenterWindowFlags(presentation));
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
  auto pc = std::make_unique<SdlPc>(window, MakeWindowPresenter(window, presentation));
  // Audio may be missing (no sound card, no server): the music host looks
  // at what opened and plays silently otherwise.
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  return pc;
}

}  // namespace platform

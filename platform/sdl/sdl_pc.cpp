// The SDL2 backend: the monitor's picture in a window, a virtual retrace on
// the monotonic clock, and SDL key events fed to the keyboard. SDL lives on
// the main thread; the program runs on a thread of its own (see sdl_pc.h).
#include "platform/sdl/sdl_pc.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/monitor.h"
#include "platform/core/music_host.h"
#include "platform/core/real_time_pc.h"
#include "platform/core/retrace.h"
#include "platform/core/text_raster.h"
#include "platform/sdl/display_rate.h"
#include "platform/sdl/host.h"
#include "platform/sdl/library_messages.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_scancodes.h"
#include "platform/sdl/window_presenter.h"

namespace platform {
namespace {

constexpr int kDefaultWindowWidth = 960;
constexpr int kDefaultWindowHeight = 720;
constexpr uint64_t kRetraceNs = retrace::kPeriodNumerator * 1'000'000'000ull / retrace::kPeriodDenominator;
// Past this many spans not yet shown, the next picture is taken whole.
constexpr std::size_t kMostPendingSpans = 4096;

// A task for the main thread, and whether it has run.
struct Task {
  const std::function<void(SDL_Window*)>* run = nullptr;
  bool done = false;
};

// A copy of a picture, and what changed in it since its changes were last
// taken: the hand-over holds one, the main thread another.
struct PictureCopy {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  // The bands are left to the present.
  PictureChanges changes{true, {}, {}};

  // Brings the copy up to `from` (`from_width` wide and `from_height`
  // high), of which `changed` says what changed since the copy last
  // followed it.
  void Follow(std::span<const uint32_t> from, int from_width, int from_height, const PictureChanges& changed);
  void ForgetChanges() {
    changes.whole = false;
    changes.spans.clear();
    changes.bands.clear();
  }
};

// Everything the two threads share, under `mutex` (see sdl_pc.h).
struct HandOver {
  std::mutex mutex;
  // The main thread waits on it for a scan-out, a task or the program's end.
  std::condition_variable main_wake;
  // The program's thread waits on it for its tasks.
  std::condition_variable task_done;
  // Main thread to program.
  KeyEventQueue keys;
  bool quit = false;
  // Program to main thread: the newest picture, and what changed in it
  // since the main thread last took it.
  PictureCopy picture;
  uint64_t sequence = 0;
  // The start of the retrace the newest scan-out shows in.
  uint64_t retrace_ns = 0;
  // Whether a scan-out wakes the main thread (it does not when the main
  // thread wakes itself on the retrace grid, see Loop).
  bool wake_at_scan_out = true;
  std::vector<Task*> tasks;
  bool program_done = false;
};

// The pixels of changed spans of a `width`-wide picture: the two pictures
// differ nowhere else, and a star scene's spans are a few kilobytes where
// the rows they lie on would be the whole picture.
void CopySpans(std::span<const uint32_t> from, std::vector<uint32_t>& to, int width, std::span<const RowSpan> spans) {
  for (const RowSpan& span : spans) {
    const std::ptrdiff_t start = std::ptrdiff_t{span.row} * width;
    std::copy(from.begin() + start + span.left, from.begin() + start + span.right, to.begin() + start + span.left);
  }
}

void PictureCopy::Follow(std::span<const uint32_t> from, int from_width, int from_height,
                         const PictureChanges& changed) {
  if (changed.whole || width != from_width || height != from_height) {
    width = from_width;
    height = from_height;
    pixels.assign(from.begin(), from.end());
    changes.whole = true;
    changes.spans.clear();
    return;
  }
  CopySpans(from, pixels, width, changed.spans);
  if (!changes.whole) changes.spans.insert(changes.spans.end(), changed.spans.begin(), changed.spans.end());
  if (changes.spans.size() > kMostPendingSpans) {
    changes.whole = true;
    changes.spans.clear();
  }
}

// The PC, on the program's thread: its pumps take what the main thread
// queued, its scan-outs hand the picture over.
class SdlPc final : public RealTimePc {
 public:
  explicit SdlPc(HandOver& hand_over) : RealTimePc(HostMonotonicNs()), hand_over_(hand_over) {
    SetMusicHost(MakeSdlMusicHost(*this));
    ScanOut();
  }
  // The music host may hold an SDL audio device: it closes before SDL goes.
  ~SdlPc() override { SetMusicHost(nullptr); }

 protected:
  // A close or a signal is never queued behind keys: the quit is seen first.
  void PumpEvents(bool stop_after_key) override {
    bool quit = false;
    {
      std::lock_guard lock(hand_over_.mutex);
      quit = hand_over_.quit;
      hand_over_.keys.Drain([this](const RawKeyEvent& event) { PushKeyEvent(event); });
    }
    if (quit && !QuitRequested()) RequestQuit();
    DeliverKeyEvents(stop_after_key);
  }

  uint64_t NowNs() const override { return HostMonotonicNs(); }
  void SleepUntilNs(uint64_t deadline_ns) override { HostSleepUntilNs(deadline_ns); }

  void ScanOut() override;

 private:
  HandOver& hand_over_;
  Monitor monitor_;
};

void SdlPc::ScanOut() {
  const uint64_t retrace = NextRetraceAfter(NowNs());
  const bool cursor_on = CursorBlinkOn(retrace);
  // A still frame (a held picture, no stars) hands nothing over.
  if (!monitor_.ScanOut(*this, cursor_on)) return;
  const PictureChanges& changes = monitor_.TakeChanges();
  bool wake = false;
  {
    std::lock_guard lock(hand_over_.mutex);
    HandOver& h = hand_over_;
    h.picture.Follow(monitor_.Pixels(), monitor_.Width(), monitor_.Height(), changes);
    ++h.sequence;
    h.retrace_ns = RetraceStartNs(retrace);
    wake = h.wake_at_scan_out;
  }
  if (wake) hand_over_.main_wake.notify_one();
}

// The window, its presenter and the main thread's loop.
class SdlWindowImpl final : public SdlWindow {
 public:
  SdlWindowImpl(SDL_Window* window, std::unique_ptr<WindowPresenter> presenter)
      : window_(window), presenter_(std::move(presenter)) {
    SDL_StartTextInput();
    pc_ = std::make_unique<SdlPc>(hand_over_);
  }

  ~SdlWindowImpl() override {
    pc_.reset();
    presenter_.reset();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    HostFinished();
  }

  Pc& pc() override { return *pc_; }
  int Run(const std::function<int(Pc&)>& program) override;
  void RunOnMainThread(const std::function<void(SDL_Window*)>& task) override;
  std::string PresentationName() const override { return presenter_->Description(); }

 private:
  void Loop();
  void PumpEvents();
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void PushKey(const RawKeyEvent& event);
  void AskQuit();
  void ToggleFullScreen();
  // Under the hand-over's lock: the scan-outs since the last take.
  void TakeScanOutLocked();
  // Under the lock, before the loop sleeps: until when, and whether a
  // scan-out wakes it sooner.
  uint64_t WakeNsLocked(uint64_t now_ns, uint64_t next_present_ns, bool owed);
  void Present();

  SDL_Window* window_;
  std::unique_ptr<WindowPresenter> presenter_;
  HandOver hand_over_;
  std::unique_ptr<SdlPc> pc_;

  // The main thread's own.
  uint8_t last_press_scan_ = 0;
  int windowed_width_ = 0;
  int windowed_height_ = 0;
  // The next present shows on the whole window again.
  bool repaint_ = true;
  // The picture as last taken, and its changes not yet shown.
  PictureCopy picture_;
  uint64_t taken_sequence_ = 0;
  uint64_t taken_retrace_ns_ = 0;
  RefreshChooser chooser_;
};

int SdlWindowImpl::Run(const std::function<int(Pc&)>& program) {
  int status = 0;
  std::exception_ptr failure;
  {
    std::lock_guard lock(hand_over_.mutex);
    hand_over_.program_done = false;
  }
  std::thread worker([&] {
    try {
      status = program(*pc_);
    } catch (...) {
      failure = std::current_exception();
    }
    // SDL keeps an error message per thread (the audio device's reason,
    // say) that only its own threads free at their end.
    SDL_TLSCleanup();
    {
      std::lock_guard lock(hand_over_.mutex);
      hand_over_.program_done = true;
    }
    hand_over_.main_wake.notify_one();
  });
  Loop();
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return status;
}

void SdlWindowImpl::RunOnMainThread(const std::function<void(SDL_Window*)>& run) {
  Task task{&run, false};
  std::unique_lock lock(hand_over_.mutex);
  hand_over_.tasks.push_back(&task);
  hand_over_.main_wake.notify_one();
  hand_over_.task_done.wait(lock, [&] { return task.done; });
}

// Each pass pumps SDL's events, takes the newest scan-out and shows it where
// the display-rate policy says a new picture is due, then runs the tasks
// handed over before the take. Presents with vsync wait for the refresh
// themselves; without it they are paced to the display's rate. Between
// passes the thread sleeps until a scan-out, a task or the program's end
// wakes it, or one retrace period has gone by (for the events); on the
// surface, until the program's next retrace instead (see WakeNsLocked).
void SdlWindowImpl::Loop() {
  uint64_t next_present_ns = 0;
  while (true) {
    PumpEvents();
    std::vector<Task*> tasks;
    bool done = false;
    {
      std::lock_guard lock(hand_over_.mutex);
      tasks.swap(hand_over_.tasks);
      done = hand_over_.program_done;
      TakeScanOutLocked();
    }
    const uint64_t now_ns = HostMonotonicNs();
    const bool due = now_ns >= next_present_ns || !tasks.empty();
    if (due && (chooser_.AtRefresh() || repaint_)) {
      Present();
      next_present_ns = presenter_->NeedsPacing() ? now_ns + static_cast<uint64_t>(1e9 / RefreshHz(window_)) : 0;
    }
    if (!tasks.empty()) {
      for (Task* task : tasks) (*task->run)(window_);
      {
        std::lock_guard lock(hand_over_.mutex);
        for (Task* task : tasks) task->done = true;
      }
      hand_over_.task_done.notify_all();
    }
    if (done) return;
    const bool owed = chooser_.Shown() != taken_sequence_ || repaint_;
    std::unique_lock lock(hand_over_.mutex);
    const uint64_t wake_ns = WakeNsLocked(now_ns, next_present_ns, owed);
    const uint64_t before_ns = HostMonotonicNs();
    const uint64_t wait_ns = wake_ns > before_ns ? wake_ns - before_ns : 0;
    hand_over_.main_wake.wait_for(lock, std::chrono::nanoseconds(wait_ns), [&] {
      return hand_over_.program_done || !hand_over_.tasks.empty() || (!owed && hand_over_.sequence != taken_sequence_);
    });
  }
}

// The surface shows each scan-out as the program's grid brings it, so the
// thread need not be woken by each: a wake-up from the program's core to an
// idle one costs the program more than the hand-over itself. It wakes
// itself a quarter of a period before the retrace after the one the picture
// shown was made for: the program has handed over the next picture by then
// (it scans out before it waits for the retrace) and cannot have made the
// one after, so none is passed over. Where that one was not there yet (the
// program ran late, or shows a still picture), the next scan-out wakes it.
// Elsewhere each scan-out wakes it, for the display-rate policy, and so it
// does where a timed wait may end a whole scheduler tick late (Windows).
uint64_t SdlWindowImpl::WakeNsLocked(uint64_t now_ns, uint64_t next_present_ns, bool owed) {
  const uint64_t due_ns = taken_retrace_ns_ + kRetraceNs - kRetraceNs / 4;
  const bool on_grid = HostTimedWaitsArePrecise() && presenter_->FollowsRetrace() && !owed && due_ns > now_ns;
  hand_over_.wake_at_scan_out = !on_grid;
  if (on_grid) return due_ns;
  return owed && next_present_ns > now_ns ? next_present_ns : now_ns + kRetraceNs;
}

void SdlWindowImpl::TakeScanOutLocked() {
  HandOver& h = hand_over_;
  if (h.sequence == taken_sequence_) return;
  taken_sequence_ = h.sequence;
  taken_retrace_ns_ = h.retrace_ns;
  chooser_.ScanOutDone(taken_sequence_);
  picture_.Follow(h.picture.pixels, h.picture.width, h.picture.height, h.picture.changes);
  h.picture.ForgetChanges();
}

void SdlWindowImpl::Present() {
  if (picture_.width == 0) return;
  PictureChanges& changes = picture_.changes;
  if (!changes.whole) changes.bands = BandsOfSpans(changes.spans);
  const PictureView view{picture_.pixels, picture_.width, picture_.height};
  // A renderer that cannot go on hands over to the surface by itself.
  presenter_->Present(view, changes, repaint_);
  picture_.ForgetChanges();
  repaint_ = false;
}

// Every event SDL holds is taken at each pump.
void SdlWindowImpl::PumpEvents() {
  if (HostQuitAsked()) AskQuit();
  HostPumpMessages();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
}

void SdlWindowImpl::AskQuit() {
  std::lock_guard lock(hand_over_.mutex);
  hand_over_.quit = true;
  hand_over_.keys.Clear();
}

void SdlWindowImpl::PushKey(const RawKeyEvent& event) {
  std::lock_guard lock(hand_over_.mutex);
  if (!hand_over_.quit) hand_over_.keys.Push(event);
}

void SdlWindowImpl::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      AskQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) AskQuit();
      repaint_ = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_KEYUP: {
      const uint8_t scan_code = PcScanCodeFromSdl(event.key.keysym.scancode);
      if (scan_code != 0) PushKey(RawKeyEvent{static_cast<uint8_t>(scan_code | scan::ReleaseBit), {}});
      break;
    }
    case SDL_TEXTINPUT:
      // The press already showed on the port; the text only types its keys.
      for (const TypedKey& key : TypedKeysFromText(event.text.text, last_press_scan_)) {
        PushKey(RawKeyEvent{last_press_scan_, key});
      }
      break;
    default:
      break;
  }
}

void SdlWindowImpl::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sdl_scancode = key.keysym.scancode;
  const bool alt_held = (key.keysym.mod & KMOD_ALT) != 0;
  const bool is_enter = sdl_scancode == SDL_SCANCODE_RETURN || sdl_scancode == SDL_SCANCODE_KP_ENTER;
  if (key.repeat == 0 && ((is_enter && alt_held) || sdl_scancode == SDL_SCANCODE_F11)) ToggleFullScreen();
  const uint8_t scan_code = PcScanCodeFromSdl(sdl_scancode);
  if (scan_code == 0) return;
  last_press_scan_ = scan_code;
  PushKey(RawKeyEvent{scan_code, TypedKeyFromKeyDown(sdl_scancode, alt_held)});
}

// Leaving full screen asks for the window's size from before once more:
// where no window manager carried the full screen out, SDL would otherwise
// keep the screen's size as the window's.
void SdlWindowImpl::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full && windowed_width_ > 0) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  repaint_ = true;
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

// Where the host shows that no GPU is there to be had, nothing is asked.
bool RendererAccelerated() { return HostMayHaveGpu() && HostAnswerApart(&RendererAnswer); }

}  // namespace

std::unique_ptr<SdlWindow> OpenSdlWindow(std::string& error) {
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
  return std::make_unique<SdlWindowImpl>(window, MakeWindowPresenter(window, presentation));
}

}  // namespace platform

// The floor of the window's CPU share: a bare SDL program with a 960×720
// window whose surface it never fills and puts whole at every 70.086 Hz
// retrace, with SDL's framebuffer acceleration off as the window surface
// path has it. It runs until the window is closed or it is told to end.
// With --two-threads it is the floor of the window's own design instead: a
// thread of its own sleeps to each retrace and wakes the main thread, which
// puts the surface, as the intro's thread and SDL's main thread meet.
// usage: bare_put [--two-threads]
#include <SDL.h>
#include <time.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The retrace period, 1796/125875 s, in nanoseconds.
constexpr uint64_t kPeriodNs = 14'268'123;
constexpr int kWidth = 960;
constexpr int kHeight = 720;

uint64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

void SleepUntil(uint64_t deadline_ns) {
  const timespec at{static_cast<time_t>(deadline_ns / 1'000'000'000u), static_cast<long>(deadline_ns % 1'000'000'000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
  }
}

// The retraces a thread of its own sleeps to, counted for the main thread.
class RetraceThread {
 public:
  RetraceThread() : thread_([this] { Run(); }) {}
  ~RetraceThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    thread_.join();
  }
  // Main thread: waits for the retrace after `seen` (or a period more, for
  // the events) and yields the count.
  uint64_t WaitAfter(uint64_t seen) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::nanoseconds(2 * kPeriodNs), [&] { return count_ != seen; });
    return count_;
  }

 private:
  void Run() {
    for (uint64_t deadline = NowNs() + kPeriodNs;; deadline += kPeriodNs) {
      SleepUntil(deadline);
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        ++count_;
      }
      wake_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t count_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool two_threads = argc > 1 && std::strcmp(argv[1], "--two-threads") == 0;
  if (argc > 1 && !two_threads) {
    std::fprintf(stderr, "usage: bare_put [--two-threads]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_put: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare put", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                        SDL_WINDOW_RESIZABLE);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    std::fprintf(stderr, "bare_put: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  std::unique_ptr<RetraceThread> retraces;
  if (two_threads) retraces = std::make_unique<RetraceThread>();
  bool running = true;
  uint64_t deadline = NowNs();
  uint64_t seen = 0;
  while (running) {
    if (retraces != nullptr) {
      seen = retraces->WaitAfter(seen);
    } else {
      deadline += kPeriodNs;
      SleepUntil(deadline);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) running = running && event.type != SDL_QUIT;
    // A resize renews the surface; getting it again is what a window does.
    if (SDL_GetWindowSurface(window) == nullptr) break;
    SDL_UpdateWindowSurface(window);
  }
  retraces.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

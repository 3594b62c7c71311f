// The floor of the window's CPU share: a bare SDL program with a 960×720
// window whose surface it never fills and puts whole at every 70.086 Hz
// retrace, with SDL's framebuffer acceleration off as the window surface
// path has it. It runs until the window is closed or it is told to end.
// usage: bare_put
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>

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

}  // namespace

int main(int, char**) {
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
  bool running = true;
  for (uint64_t deadline = NowNs() + kPeriodNs; running; deadline += kPeriodNs) {
    SleepUntil(deadline);
    SDL_Event event;
    while (SDL_PollEvent(&event)) running = running && event.type != SDL_QUIT;
    // A resize renews the surface; getting it again is what a window does.
    if (SDL_GetWindowSurface(window) == nullptr) break;
    SDL_UpdateWindowSurface(window);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// music_probe MODULE SECONDS: plays MODULE on the default SDL audio device
// (SDL_AUDIODRIVER picks the driver) for SECONDS, reading the status every
// 14 ms as the show does, and reports how the heard position kept time and
// what the audio cost.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/core/retrace.h"
#include "platform/player/headless_music.h"
#include "platform/sdl/sdl_audio.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Fit {
  double slope = 1, offset_at_zero = 0, low = 0, high = 0;
};

Fit FitLine(const std::vector<std::pair<double, double>>& points, size_t begin, size_t end) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = begin; i < end; ++i) {
    const auto [x, y] = points[i];
    sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  const double n = static_cast<double>(end - begin);
  Fit fit;
  fit.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  fit.offset_at_zero = (sy - fit.slope * sx) / n;
  for (size_t i = begin; i < end; ++i) {
    const double residual = points[i].second - (fit.offset_at_zero + fit.slope * points[i].first);
    fit.low = std::min(fit.low, residual);
    fit.high = std::max(fit.high, residual);
  }
  return fit;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: music_probe MODULE SECONDS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const double seconds = std::atof(argv[2]);

  platform::HeadlessPc clock;
  {
    // The mixing alone: the same span of music rendered on the virtual clock.
    auto headless = platform::MakeHeadlessMusicHost(clock);
    platform::OutputInfo format;
    std::string reason;
    headless->OpenOutput(platform::OutputRequest{}, format, reason);
    if (!headless->LoadModule(bytes, reason)) {
      std::fprintf(stderr, "music_probe: %s\n", reason.c_str());
      return 1;
    }
    headless->Play(0);
    const double cpu_before = CpuSeconds();
    for (int ms = 0; ms < seconds * 1000; ms += 20) {
      clock.Delay(20);
      headless->Status();
    }
    const double render_s = CpuSeconds() - cpu_before;
    std::printf("mixing %.0f s of music took %.3f s of CPU = %.2f %% of one core\n", seconds, render_s,
                100.0 * render_s / seconds);
  }
  auto host = platform::MakeSdlMusicHost(clock);
  platform::OutputInfo info;
  std::string error;
  if (!host->OpenOutput(platform::OutputRequest{}, info, error) || !host->LoadModule(bytes, error)) {
    std::fprintf(stderr, "music_probe: %s\n", error.c_str());
    return 1;
  }
  std::printf("rate %u Hz, buffer %u frames, latency allowance %u frames\n", info.rate_hz, info.buffer_frames,
              info.latency_frames);

  using Clock = std::chrono::steady_clock;
  const double cpu_start = CpuSeconds();
  const auto start = Clock::now();
  host->Play(0);
  platform::PlayStatus last;
  double heard_ms = 0;  // heard time, from the rows and their tempo
  std::vector<std::pair<double, double>> seen;  // (heard_ms, wall_ms) of each row's first read
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(platform::retrace::kRefreshUs));
    const platform::PlayStatus now = host->Status();
    const double wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (uint32_t r = last.rows_started; r < now.rows_started; ++r) {
      if (r > 0) heard_ms += last.speed * 2500.0 / last.tempo;
    }
    if (now.rows_started != last.rows_started && now.rows_started > 1) seen.emplace_back(heard_ms, wall_ms);
    last = now;
  }
  const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu_s = CpuSeconds() - cpu_start;
  host->Stop();
  std::printf("played %.1f s: %u rows, at position %u row %u, loop count %u\n", wall_s, last.rows_started,
              last.position, last.row, last.loop_count);
  // The device's clock against the wall clock: a straight line fitted
  // through (heard, seen), over the whole run and over two-second windows.
  // The slope is the device's pace; how far single reads stray from the
  // local line is the read interval plus the status's own error.
  const Fit whole = FitLine(seen, 0, seen.size());
  std::printf("device pace %.5f of real time; a row's first read %.1f ms after its start on average\n",
              1.0 / whole.slope, whole.offset_at_zero);
  std::printf("  spread around one line for the whole run: %.1f .. %+.1f ms\n", whole.low, whole.high);
  double low = 0, high = 0;
  for (size_t begin = 0; begin + 16 <= seen.size(); begin += 8) {
    const Fit local = FitLine(seen, begin, std::min(seen.size(), begin + 16));
    low = std::min(low, local.low);
    high = std::max(high, local.high);
  }
  std::printf("  spread around the line of each 2 s window: %.1f .. %+.1f ms\n", low, high);
  std::printf("cpu %.3f s = %.2f %% of one core\n", cpu_s, 100.0 * cpu_s / wall_s);
  return 0;
}

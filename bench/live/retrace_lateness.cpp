// Opens the window backend and measures how late WaitVerticalRetrace returns
// against the retrace grid, and what the process spends on the CPU meanwhile.
// usage: retrace_lateness [graphics|text|idle] [frames]
//   graphics: a picture that changes every frame, painted at every retrace
//   text: the console with its blinking cursor (a repaint every 8 retraces)
//   idle: text with the cursor off screen, nothing to repaint: the wake-up
//         of the retrace sleep alone
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/pc.h"
#include "platform/core/retrace.h"
#include "platform/sdl/sdl_pc.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
  return values[std::min(index, values.size() - 1)];
}

// Something that changes every frame, so every scan-out paints.
void DrawMovingBars(platform::Pc& pc, int frame) {
  auto memory = pc.DisplayMemory();
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      memory[y * platform::kScreenWidth + x] = static_cast<uint8_t>((x + y + frame) & 0xFF);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "graphics";
  const bool graphics = mode == "graphics";
  const int frames = argc > 2 ? std::stoi(argv[2]) : 700;
  std::string error;
  auto window = platform::OpenSdlWindow(error);
  if (!window) {
    std::fprintf(stderr, "retrace_lateness: cannot open a display: %s\n", error.c_str());
    return 1;
  }
  // The retraces run on the program's thread, as the intro's do.
  return window->Run([&](platform::Pc& pc_ref) {
    platform::Pc* pc = &pc_ref;
    if (graphics) pc->SetGraphicsMode();
    if (mode == "idle") pc->Text().SetCursor(0, platform::kTextRows);
    // The backend's clock starts at retrace 0, so retrace k begins at k
    // periods on ClockMicros.
    const double period_us = 1e6 / platform::retrace::kHz;
    pc->WaitVerticalRetrace();
    std::vector<double> lateness_us;
    int64_t previous_k = std::llround(std::floor(static_cast<double>(pc->ClockMicros()) / period_us));
    int missed = 0;
    const double cpu_start = CpuSeconds();
    const uint64_t wall_start_us = pc->ClockMicros();
    for (int i = 0; i < frames; ++i) {
      if (graphics) DrawMovingBars(*pc, i);
      pc->WaitVerticalRetrace();
      const auto now_us = static_cast<double>(pc->ClockMicros());
      const auto k = static_cast<int64_t>(std::floor(now_us / period_us));
      lateness_us.push_back(now_us - static_cast<double>(k) * period_us);
      if (k - previous_k != 1) ++missed;
      previous_k = k;
    }
    const double wall_s = static_cast<double>(pc->ClockMicros() - wall_start_us) / 1e6;
    const double cpu_s = CpuSeconds() - cpu_start;
    std::printf("mode %s, %d retraces in %.3f s (%.3f Hz)\n", mode.c_str(), frames, wall_s, frames / wall_s);
    std::printf("return after retrace start: p50 %.0f us, p99 %.0f us, max %.0f us\n", Percentile(lateness_us, 0.5),
                Percentile(lateness_us, 0.99), Percentile(lateness_us, 1.0));
    std::printf("retraces not one refresh apart: %d\n", missed);
    std::printf("process CPU: %.3f s of %.3f s = %.1f %% of one core\n", cpu_s, wall_s, 100.0 * cpu_s / wall_s);
    return 0;
  });
}

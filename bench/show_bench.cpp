// The whole show on the headless PC (composition, presentation and music)
// against libxmp rendering the same audio frames alone into one reused
// buffer, the floor the show's music sets, and against that render with a
// 64000-byte copy and clear per presented frame, the floor of a presentation
// that copies; and what each scene's frames cost: the wall time between
// successive scan-outs, by scene.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/show_scenes.h"
#include "capture/show_run.h"
#include "demo/program.h"
#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/player/headless_music.h"
#include "platform/player/xmp_player.h"

namespace {

using bench::kScenes;
using bench::Median;
using bench::Percentile;
using bench::PrepareDirectory;
using bench::SceneAt;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;
constexpr uint32_t kSeed = 1234;
constexpr uint32_t kRateHz = 44100;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct ShowTiming {
  double wall_s = 0;
  double show_s = 0;              // virtual seconds
  uint64_t music_frames = 0;      // audio frames the music host rendered
  uint64_t graphics_frames = 0;   // scan-outs in graphics mode
  std::array<std::vector<double>, kScenes.size()> scene_frame_us;
};

// The program as the show runs it, with a sink that only counts the audio.
ShowTiming RunShowOnce() {
  ShowTiming timing;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, kSeed};
  pc.Music().SetAudioSink([&](std::span<const uint8_t> bytes, const platform::OutputInfo& format) {
    timing.music_frames += bytes.size() / format.BytesPerFrame();
  });
  Clock::time_point last{};
  pc.SetScanOutObserver([&](platform::HeadlessPc& scanned, uint64_t) {
    const Clock::time_point now = Clock::now();
    if (scanned.Mode() == platform::VideoMode::Graphics) ++timing.graphics_frames;
    if (scanned.Mode() == platform::VideoMode::Graphics && last != Clock::time_point{}) {
      const platform::PlayStatus status = scanned.Music().Status();
      timing.scene_frame_us[SceneAt(status.position, status.row)].push_back(Seconds(now - last) * 1e6);
    }
    last = scanned.Mode() == platform::VideoMode::Graphics ? now : Clock::time_point{};
  });
  pc.ScheduleKeyStroke(capture::kSpaceAtUs, platform::TypedKey{' ', platform::scan::Space});
  const Clock::time_point start = Clock::now();
  demo::Program program(pc);
  demo::RunProgram(program);
  timing.wall_s = Seconds(Clock::now() - start);
  timing.show_s = static_cast<double>(pc.ClockNanos()) / 1e9;
  return timing;
}

// The module alone through the same player, as many frames as the show
// rendered, into one small buffer used over and over: nothing is kept. With
// `presents`, that many times on the way (evenly spread) a 64000-byte block
// is copied to another and cleared, as a presentation by copying does.
double RenderModuleOnce(uint64_t frames, uint64_t presents = 0) {
  static std::array<uint8_t, 64000> frame_buffer{}, screen{};
  const Clock::time_point start = Clock::now();
  std::ifstream in("vexilune.mod", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  platform::XmpPlayer player;
  std::string error;
  platform::OutputInfo format{kRateHz, true, true, 0, 0};
  if (!player.Load(bytes, error) || !player.Start(format, 0, 0)) {
    std::fprintf(stderr, "show_bench: cannot play the module: %s\n", error.c_str());
    std::exit(1);
  }
  constexpr uint32_t kBlockFrames = 1024;
  std::array<uint8_t, kBlockFrames * 4> block{};  // 16-bit stereo
  uint64_t presented = 0;
  for (uint64_t done = 0; done < frames;) {
    const uint64_t next_present = presents == 0 ? frames : (presented + 1) * frames / presents;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>({frames - done, kBlockFrames, next_present - done}));
    player.Render(block.data(), count);
    done += count;
    if (presents != 0 && done == next_present) {
      std::memcpy(screen.data(), frame_buffer.data(), screen.size());
      std::memset(frame_buffer.data(), 0, frame_buffer.size());
      asm volatile("" : : "r"(screen.data()), "r"(frame_buffer.data()) : "memory");
      ++presented;
    }
  }
  return Seconds(Clock::now() - start);
}

}  // namespace

int main() {
  const fs::path dir = PrepareDirectory();
  const fs::path previous = fs::current_path();
  fs::current_path(dir);

  // The two in turn, and the ratio pair by pair, so that a drift of the
  // machine's speed shows as spread rather than as a false ratio.
  std::vector<double> show_wall, bare_wall, floor_wall, ratios, floor_ratios;
  ShowTiming last;
  for (int run = 0; run < kRuns; ++run) {
    last = RunShowOnce();
    show_wall.push_back(last.wall_s);
    bare_wall.push_back(RenderModuleOnce(last.music_frames));
    floor_wall.push_back(RenderModuleOnce(last.music_frames, last.graphics_frames));
    ratios.push_back(show_wall.back() / bare_wall.back());
    floor_ratios.push_back(floor_wall.back() / bare_wall.back());
  }
  const double show_s = Median(show_wall);
  const double bare_s = Median(bare_wall);
  const auto spread = [](const std::vector<double>& v) {
    return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  };
  std::printf("whole show headless: %.3f s wall for %.1f s of show (%.0fx real time), median of %d (%.3f to %.3f)\n",
              show_s, last.show_s, last.show_s / show_s, kRuns, spread(show_wall).first, spread(show_wall).second);
  std::printf(
      "module alone (libxmp into a reused 4 KB buffer): %.3f s wall for %.1f s of music (%.0fx real time), median\n",
      bare_s, static_cast<double>(last.music_frames) / kRateHz,
      static_cast<double>(last.music_frames) / kRateHz / bare_s);
  std::printf("module and a 64000-byte copy and clear per frame (%llu frames): %.3f s wall, median\n",
              static_cast<unsigned long long>(last.graphics_frames), Median(floor_wall));
  std::printf("ratio show / module alone: %.2f, median of %d alternating pairs (spread %.2f to %.2f)\n", Median(ratios),
              kRuns, spread(ratios).first, spread(ratios).second);
  std::printf("floor with the copy and clear / module alone: %.2f, median (spread %.2f to %.2f)\n\n",
              Median(floor_ratios), spread(floor_ratios).first, spread(floor_ratios).second);
  std::printf("%-18s %7s %10s %10s %10s\n", "scene", "frames", "median us", "p99 us", "max us");
  for (std::size_t i = 0; i < kScenes.size(); ++i) {
    const std::vector<double>& us = last.scene_frame_us[i];
    std::printf("%-18s %7zu %10.1f %10.1f %10.1f\n", kScenes[i].name, us.size(), Median(us), Percentile(us, 0.99),
                us.empty() ? 0.0 : *std::max_element(us.begin(), us.end()));
  }
  fs::current_path(previous);
  fs::remove_all(dir);
  return 0;
}

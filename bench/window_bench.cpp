// What the window surface's own work costs at each scan-out of the show: the
// monitor's comparison and conversion of the picture, then the scaler's
// painting of a 960×720 window, as the surface path does it (the whole
// window after a change of size, mode or colours, else the changed spans).
// The display server's part is not in it. By scene, over three shows, with
// the median of each step: the monitor's scan-out (comparison, conversion
// and the changes taken) and the scaler's painting.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/show_scenes.h"
#include "capture/show_run.h"
#include "demo/program.h"
#include "platform/core/headless_pc.h"
#include "platform/core/monitor.h"
#include "platform/player/headless_music.h"
#include "platform/sdl/scaler.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::kScenes;

constexpr int kShows = 3;
constexpr uint32_t kSeed = 1234;
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;

// What one scene gathers over all the shows. The three vectors grow together, so the same index in
// each is the same scan-out; the two counters are plain totals that main divides by the number of
// frames.
struct SceneWork {
  std::vector<double> frame_us;
  std::vector<double> monitor_us;
  std::vector<double> scaler_us;
  uint64_t painted_pixels = 0;
  uint64_t spans = 0;
};

// Plays one show from start to end and appends to the scenes, so calling it again adds samples to
// the earlier ones. The work is done in the scan-out observer while RunProgram runs.
void RunShowOnce(std::array<SceneWork, kScenes.size()>& scenes) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, kSeed};
  platform::Monitor monitor;
  // Kept from one scan-out to the next, as PaintSpans writes only the changed parts and relies on
  // the rest being there already. The view below points into it, so it must not be resized.
  std::vector<uint32_t> window(std::size_t{kWindowWidth} * kWindowHeight);
  const platform::WindowPixels pixels{window.data(), kWindowWidth};
  platform::ScaleMap map;
  pc.SetScanOutObserver([&](platform::HeadlessPc& scanned, uint64_t) {
    const Clock::time_point start = Clock::now();
    Clock::time_point scanned_out = start;
    uint64_t painted = 0, spans = 0;
    if (monitor.ScanOut(scanned, false)) {
      // Taking the changes falls before the time stamp and so counts as the monitor's work.
      const platform::PictureChanges& changes = monitor.TakeChanges();
      scanned_out = Clock::now();
      // A map fits one source size only, so a picture of another size needs a new map and a whole
      // repaint, whatever the spans say.
      const bool resized = map.source_width != monitor.Width() || map.source_height != monitor.Height();
      if (resized) map = platform::BuildScaleMap(monitor.Width(), monitor.Height(), kWindowWidth, kWindowHeight);
      if (changes.whole || resized) {
        platform::ScaleFrame(monitor.Pixels(), map, 0, pixels);
        painted = window.size();
      } else {
        platform::PaintSpans(monitor.Pixels(), changes.spans, map, pixels);
        spans = changes.spans.size();
        // Spans are in source pixels with the right edge exclusive, and the map turns edges into
        // window positions. Where a source pixel covers 3 by 3 window pixels, a span from 10 to 20
        // counts 30 columns by 3 rows, 90 pixels.
        for (const platform::RowSpan& span : changes.spans) {
          const int columns = map.column_start[span.right] - map.column_start[span.left];
          const int rows = map.row_start[span.row + 1] - map.row_start[span.row];
          painted += static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows);
        }
      }
    } else {
      scanned_out = Clock::now();
    }
    const Clock::time_point end = Clock::now();
    // Text scan-outs are left out of the figures only here, after the work, so that the monitor
    // and the window stay current for the next picture.
    if (scanned.Mode() != platform::VideoMode::Graphics) return;
    const platform::PlayStatus status = scanned.Music().Status();
    SceneWork& scene = scenes[bench::SceneAt(status.position, status.row)];
    const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    scene.frame_us.push_back(us(end - start));
    // Both steps share one boundary, so they add up to the frame's time. A scan-out with nothing
    // to paint is still recorded, with a scaler time near zero, and lowers the medians.
    scene.monitor_us.push_back(us(scanned_out - start));
    scene.scaler_us.push_back(us(end - scanned_out));
    scene.painted_pixels += painted;
    scene.spans += spans;
  });
  pc.ScheduleKeyStroke(capture::kSpaceAtUs, platform::TypedKey{' ', platform::scan::Space});
  demo::Program program(pc);
  demo::RunProgram(program);
}

}  // namespace

int main() {
  const std::filesystem::path dir = bench::PrepareDirectory();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::array<SceneWork, kScenes.size()> scenes;
  for (int show = 0; show < kShows; ++show) RunShowOnce(scenes);

  std::printf("the window surface's work per scan-out in a %dx%d window, %d shows\n", kWindowWidth, kWindowHeight,
              kShows);
  std::printf("%-18s %8s %10s %10s %10s %10s %10s %12s %10s\n", "scene", "frames", "median us", "mean us", "p99 us",
              "monitor us", "scaler us", "painted px", "spans");
  double all_us = 0;
  std::size_t all_frames = 0;
  // Every sample is pooled, because the median of the whole show can't be had from the scenes'
  // medians.
  std::vector<double> all_monitor_us, all_scaler_us;
  for (std::size_t i = 0; i < kScenes.size(); ++i) {
    const SceneWork& scene = scenes[i];
    const std::size_t frames = scene.frame_us.size();
    double sum = 0;
    for (const double us : scene.frame_us) sum += us;
    all_us += sum;
    all_frames += frames;
    all_monitor_us.insert(all_monitor_us.end(), scene.monitor_us.begin(), scene.monitor_us.end());
    all_scaler_us.insert(all_scaler_us.end(), scene.scaler_us.begin(), scene.scaler_us.end());
    // Frames are counted over all shows: 1500 samples print as 500 frames, while sums are still
    // divided by 1500. A scene without frames gives 0 rather than a division by zero.
    const double per_frame = frames == 0 ? 0.0 : 1.0 / static_cast<double>(frames);
    std::printf("%-18s %8zu %10.1f %10.1f %10.1f %10.1f %10.1f %12.0f %10.1f\n", kScenes[i].name, frames / kShows,
                bench::Median(scene.frame_us), sum * per_frame, bench::Percentile(scene.frame_us, 0.99),
                bench::Median(scene.monitor_us), bench::Median(scene.scaler_us),
                static_cast<double>(scene.painted_pixels) * per_frame, static_cast<double>(scene.spans) * per_frame);
  }
  std::printf("%-18s %8zu %10s %10.1f %10s %10.1f %10.1f  (mean over every graphics frame; medians of each step)\n",
              "whole show", all_frames / kShows, "", all_frames == 0 ? 0.0 : all_us / static_cast<double>(all_frames),
              "", bench::Median(all_monitor_us), bench::Median(all_scaler_us));
  // Leave the directory before it is deleted.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  return 0;
}

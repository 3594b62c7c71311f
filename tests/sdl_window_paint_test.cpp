// The window paints only what changed: after every frame of a stretch of the
// show (stars, the group logo, the first face, beat words and flashes) and
// across a change of the window's size, its pixels equal a full repaint's.
// It runs the real window backend on SDL's offscreen video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "demo/program.h"
#include "platform/core/headless_pc.h"
#include "platform/core/text_raster.h"
#include "platform/player/headless_music.h"
#include "platform/sdl/changed_bands.h"
#include "platform/sdl/scaler.h"
#include "platform/sdl/sdl_pc.h"
#include "test_support.h"

namespace {

struct ShownFrame {
  std::vector<uint8_t> memory;
  std::array<platform::Rgb6, platform::kPaletteEntries> palette;
};

// Frames from the end of the opening into the first face scene (stars
// everywhere, flashes), then of the photograph's credits (a still picture
// under changing lines of text).
struct Stretch {
  uint64_t first, count;
};
constexpr std::array<Stretch, 2> kStretches{{{4250, 200}, {12150, 150}}};

bool Recorded(uint64_t frame) {
  for (const Stretch& s : kStretches) {
    if (frame >= s.first && frame < s.first + s.count) return true;
  }
  return false;
}

std::vector<ShownFrame> RecordStretches() {
  test_support::ScratchDirectory scratch;
  test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig());
  test_support::CopyDataFiles(scratch.path());
  std::vector<ShownFrame> frames;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, 1234};
  pc.ScheduleKeyStroke(600'000, platform::TypedKey{' ', platform::scan::Space});
  pc.SetScanOutObserver([&](platform::HeadlessPc& p, uint64_t frame) {
    if (frame >= kStretches.back().first + kStretches.back().count) p.InjectQuit();
    if (!Recorded(frame) || p.Mode() != platform::VideoMode::Graphics) return;
    frames.push_back({{p.DisplayMemory().begin(), p.DisplayMemory().end()}, p.Palette()});
  });
  demo::Program program(pc);
  demo::RunProgram(program);
  return frames;
}

SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 100; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

// The whole window as a full paint of the frame makes it.
std::vector<uint32_t> FullRepaint(const ShownFrame& frame, const SDL_Surface* surface) {
  const platform::ScaleMap map = platform::BuildScaleMap(320, 200, surface->w, surface->h);
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    const platform::Rgb6 c = frame.palette[i];
    colours[i] = SDL_MapRGB(surface->format, platform::Expand6To8(c.red), platform::Expand6To8(c.green),
                            platform::Expand6To8(c.blue));
  }
  std::vector<uint32_t> pixels(static_cast<std::size_t>(surface->w) * surface->h);
  platform::ScaleIndexed(frame.memory, map, colours, SDL_MapRGB(surface->format, 0, 0, 0),
                         platform::WindowPixels{pixels.data(), surface->w});
  return pixels;
}

bool WindowShows(const std::vector<uint32_t>& expected, const SDL_Surface* surface) {
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    if (!std::equal(row, row + surface->w, expected.begin() + static_cast<std::ptrdiff_t>(y) * surface->w)) return false;
  }
  return true;
}

using platform::SourceBand;

TEST(ChangedBands, RowsJoinWhenCloseAndTheClosestMergeDownToFour) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // (x, y)
    std::vector<SourceBand> bands;
  } const cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{5, 7}}, {{7, 8, 5, 6}}},
      {"the last column", {{319, 199}}, {{199, 200, 319, 320}}},
      {"rows eight apart join", {{3, 10}, {300, 19}}, {{10, 20, 3, 301}}},
      {"rows nine apart do not", {{3, 10}, {300, 20}}, {{10, 11, 3, 4}, {20, 21, 300, 301}}},
      // Gaps of 19, 19, 9, 29 and 39 rows: 40 and 50 merge, then the upper
      // of the two equal gaps.
      {"six groups: the closest merge", {{0, 0}, {1, 20}, {2, 40}, {3, 50}, {4, 80}, {5, 120}},
       {{0, 21, 0, 2}, {40, 51, 2, 4}, {80, 81, 4, 5}, {120, 121, 5, 6}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> before(64000, 3), after(64000, 3);
    for (const auto& [x, y] : c.changed) after[y * 320 + x] = 4;
    EXPECT_EQ(platform::ChangedBands(before, after, 320), c.bands) << c.name;
  }
}

// A full paint of one picture, then only the bands of what changed in the
// next, equals a full paint of the next: window sizes that stretch, shrink
// (some source columns show in no window column) and letterbox.
TEST(ChangedBands, PaintingTheBandsOverThePreviousPictureEqualsAFullPaint) {
  std::mt19937 random{42};
  std::array<uint32_t, 256> colours{};
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010203u + 1;
  for (const auto& [width, height] : {std::pair{960, 720}, std::pair{1001, 613}, std::pair{200, 150}, std::pair{640, 1000}}) {
    const platform::ScaleMap map = platform::BuildScaleMap(320, 200, width, height);
    std::vector<uint8_t> picture(64000);
    for (uint8_t& p : picture) p = static_cast<uint8_t>(random());
    std::vector<uint32_t> window(static_cast<std::size_t>(width) * height);
    platform::ScaleIndexed(picture, map, colours, 0, platform::WindowPixels{window.data(), width});
    std::vector<uint32_t> previous = window;
    for (int step = 0; step < 30; ++step) {
      std::vector<uint8_t> next = picture;
      for (int n = static_cast<int>(random() % 40); n > 0; --n) next[random() % 64000] = static_cast<uint8_t>(random());
      const std::vector<SourceBand> expected_bands = platform::ChangedBands(picture, next, 320);
      std::vector<uint8_t> shown = picture;
      EXPECT_EQ(platform::PaintChanges(shown, next, map, colours, platform::WindowPixels{window.data(), width}),
                expected_bands);
      ASSERT_TRUE(shown == next);
      std::vector<uint32_t> full(window.size());
      platform::ScaleIndexed(next, map, colours, 0, platform::WindowPixels{full.data(), width});
      ASSERT_TRUE(window == full) << width << "x" << height << " step " << step;
      // Every changed window pixel lies in the bands' rectangles.
      for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i] == previous[i]) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        const bool inside = std::any_of(expected_bands.begin(), expected_bands.end(), [&](const SourceBand& band) {
          const platform::PixelRect r = platform::BandWindowRect(map, band);
          return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
        ASSERT_TRUE(inside) << width << "x" << height << " step " << step << " pixel " << x << "," << y;
      }
      previous = window;
      picture = next;
    }
  }
}

TEST(SdlWindowPaint, EveryFrameOfAStretchOfTheShowEqualsAFullRepaint) {
  const std::vector<ShownFrame> frames = RecordStretches();
  ASSERT_EQ(frames.size(), kStretches[0].count + kStretches[1].count);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<platform::Pc> pc = platform::OpenSdlPc(error);
  if (pc == nullptr) GTEST_SKIP() << "SDL's offscreen video driver cannot be opened here: " << error;
  SDL_Window* window = TheWindow();
  ASSERT_NE(window, nullptr);
  pc->SetGraphicsMode();
  int palette_changes = 0, still_frames = 0;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (k == kStretches[0].count / 2) SDL_SetWindowSize(window, 1001, 613);
    const ShownFrame& frame = frames[k];
    std::copy(frame.memory.begin(), frame.memory.end(), pc->DisplayMemory().begin());
    for (int i = 0; i < 256; ++i) {
      pc->WritePalette(static_cast<uint8_t>(i), frame.palette[i].red, frame.palette[i].green, frame.palette[i].blue);
    }
    if (k > 0) {
      palette_changes += frame.palette != frames[k - 1].palette;
      still_frames += frame.memory == frames[k - 1].memory;
    }
    pc->WaitVerticalRetrace();
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    ASSERT_TRUE(WindowShows(FullRepaint(frame, surface), surface))
        << "recorded frame " << k << " in a " << surface->w << "x" << surface->h << " window";
    if (k == frames.size() - 1) {
      EXPECT_EQ(surface->w, 1001) << "the window was not resized";
    }
  }
  // The stretch holds what the partial paint must get right.
  EXPECT_GT(palette_changes, 5);
  EXPECT_LT(still_frames, static_cast<int>(frames.size()) / 2);
}

}  // namespace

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
#include "platform/core/monitor.h"
#include "platform/core/text_raster.h"
#include "platform/player/headless_music.h"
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

// The frame on a PC of its own, as the monitor shows it.
platform::Monitor MonitorShowing(const ShownFrame& frame) {
  platform::HeadlessPc pc;
  pc.SetGraphicsMode();
  std::copy(frame.memory.begin(), frame.memory.end(), pc.DisplayMemory().begin());
  for (int i = 0; i < 256; ++i) {
    pc.WritePalette(static_cast<uint8_t>(i), frame.palette[i].red, frame.palette[i].green, frame.palette[i].blue);
  }
  platform::Monitor monitor;
  monitor.ScanOut(pc, false);
  return monitor;
}

// The whole window as a full paint of the frame makes it.
std::vector<uint32_t> FullRepaint(const ShownFrame& frame, const SDL_Surface* surface) {
  const platform::ScaleMap map = platform::BuildScaleMap(320, 200, surface->w, surface->h);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(surface->w) * surface->h);
  platform::ScaleFrame(MonitorShowing(frame).Pixels(), map, 0, platform::WindowPixels{pixels.data(), surface->w});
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

// A full paint of one picture, then only the spans of what changed in the
// next, equals a full paint of the next, and every window pixel that
// changed lies in the bands handed to the window: window sizes that
// stretch, shrink (some source columns show in no window column) and
// letterbox.
TEST(SurfacePaint, PaintingTheChangedSpansOverThePreviousPictureEqualsAFullPaint) {
  std::mt19937 random{42};
  for (const auto& [width, height] : {std::pair{960, 720}, std::pair{1001, 613}, std::pair{200, 150}, std::pair{640, 1000}}) {
    const platform::ScaleMap map = platform::BuildScaleMap(320, 200, width, height);
    platform::HeadlessPc pc;
    pc.SetGraphicsMode();
    for (int i = 0; i < 256; ++i) pc.WritePalette(static_cast<uint8_t>(i), i % 64, (i / 4) % 64, 63 - i % 64);
    for (uint8_t& p : pc.DisplayMemory()) p = static_cast<uint8_t>(random());
    platform::Monitor monitor;
    monitor.ScanOut(pc, false);
    monitor.TakeChanges();
    std::vector<uint32_t> window(static_cast<std::size_t>(width) * height);
    platform::ScaleFrame(monitor.Pixels(), map, 0, platform::WindowPixels{window.data(), width});
    std::vector<uint32_t> previous = window;
    for (int step = 0; step < 30; ++step) {
      for (int n = static_cast<int>(random() % 40); n > 0; --n) {
        pc.DisplayMemory()[random() % 64000] = static_cast<uint8_t>(random());
      }
      monitor.ScanOut(pc, false);
      const platform::PictureChanges changes = monitor.TakeChanges();
      ASSERT_FALSE(changes.whole);
      const std::vector<SourceBand> bands = platform::BandsOfSpans(changes.spans);
      platform::PaintSpans(monitor.Pixels(), changes.spans, map, platform::WindowPixels{window.data(), width});
      std::vector<uint32_t> full(window.size());
      platform::ScaleFrame(monitor.Pixels(), map, 0, platform::WindowPixels{full.data(), width});
      ASSERT_TRUE(window == full) << width << "x" << height << " step " << step;
      for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i] == previous[i]) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        const bool inside = std::any_of(bands.begin(), bands.end(), [&](const SourceBand& band) {
          const platform::PixelRect r = platform::BandWindowRect(map, band);
          return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
        ASSERT_TRUE(inside) << width << "x" << height << " step " << step << " pixel " << x << "," << y;
      }
      previous = window;
    }
  }
}

TEST(SdlWindowPaint, EveryFrameOfAStretchOfTheShowEqualsAFullRepaint) {
  const std::vector<ShownFrame> frames = RecordStretches();
  ASSERT_EQ(frames.size(), kStretches[0].count + kStretches[1].count);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("VEXILUNE_PRESENT", "surface", 1);
  std::string error;
  std::unique_ptr<platform::SdlWindow> sdl_window = platform::OpenSdlWindow(error);
  if (sdl_window == nullptr) GTEST_SKIP() << "SDL's offscreen video driver cannot be opened here: " << error;
  int palette_changes = 0, still_frames = 0;
  // The frames go in on the program's thread; the window is looked at on
  // this one, once the frame is on screen.
  const auto feed = [&](platform::Pc* pc) {
    pc->SetGraphicsMode();
    for (std::size_t k = 0; k < frames.size(); ++k) {
      if (k == kStretches[0].count / 2) {
        sdl_window->RunOnMainThread([](SDL_Window* window) { SDL_SetWindowSize(window, 1001, 613); });
      }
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
      bool shows = false;
      sdl_window->RunOnMainThread([&](SDL_Window* window) {
        const SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->format->BytesPerPixel, 4);
        shows = WindowShows(FullRepaint(frame, surface), surface);
        EXPECT_TRUE(shows) << "recorded frame " << k << " in a " << surface->w << "x" << surface->h << " window";
        if (k == frames.size() - 1) {
          EXPECT_EQ(surface->w, 1001) << "the window was not resized";
        }
      });
      if (!shows) return;
    }
  };
  sdl_window->Run([&](platform::Pc& pc) {
    feed(&pc);
    return 0;
  });
  // The stretch holds what the partial paint must get right.
  EXPECT_GT(palette_changes, 5);
  EXPECT_LT(still_frames, static_cast<int>(frames.size()) / 2);
}

}  // namespace

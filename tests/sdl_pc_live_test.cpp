// The window backend on a private X server (started by live/backend.sh),
// driven by synthetic key presses from xdotool: typed keys, the data port
// around a key read, Alt+Enter, the quit signal, retrace and delay timing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "live_window.h"
#include "platform/core/retrace.h"
#include "platform/sdl/sdl_pc.h"

namespace {

using platform::TypedKey;
using Clock = std::chrono::steady_clock;

struct Rgb8 {
  int red, green, blue;
  bool operator==(const Rgb8&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb8& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// The window's pixel at (x, y) as the X server shows it.
Rgb8 WindowPixel(int x, int y) {
  const live_window::Image window = live_window::WindowImage();
  if (x >= window.width || y >= window.height) return {-1, -1, -1};
  const uint8_t* pixel = window.At(x, y);
  return {pixel[0], pixel[1], pixel[2]};
}

struct SdlPcLive : ::testing::Test {
  void SetUp() override {
    std::string error;
    // A new connection right after the previous window went away was
    // refused now and then while the server still reset itself (it runs
    // with -noreset now); a retry costs nothing.
    for (int attempt = 0; attempt < 5 && window == nullptr; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      window = platform::OpenSdlWindow(error);
    }
    ASSERT_NE(window, nullptr) << error;
    // A key read that never comes would hang the run: fail it instead.
    alarm(30);
  }
  void TearDown() override { alarm(0); }

  // The test's body runs on the program's thread, as the intro does, while
  // this thread keeps the window.
  void Run(const std::function<void()>& body) {
    if (window == nullptr) return;
    window->Run([&](platform::Pc& the_pc) {
      pc = &the_pc;
      // Let the window map and settle before keys are sent to it.
      Retraces(10);
      body();
      return 0;
    });
  }

  static void Press(const std::string& keys) {
    ASSERT_EQ(std::system(("xdotool key --delay 0 " + keys).c_str()), 0) << keys;
  }
  void Retraces(int count) {
    for (int i = 0; i < count; ++i) pc->WaitVerticalRetrace();
  }

  std::unique_ptr<platform::SdlWindow> window;
  platform::Pc* pc = nullptr;
};

TEST_F(SdlPcLive, KeyReadReturnsAfterThePressAndLeavesTheReleasePending) {
  Run([&] {
    struct Case {
      const char* keys;
      TypedKey typed;
      uint8_t port_after_all;  // the last event of the stroke: a release
    } const cases[] = {
        // xdotool lets go of the keys of a chord in the order it pressed them.
        {"a", {'a', 0x1E}, 0x9E},     {"space", {' ', 0x39}, 0xB9}, {"shift+a", {'A', 0x1E}, 0x9E},
        {"Escape", {27, 0x01}, 0x81}, {"Return", {13, 0x1C}, 0x9C}, {"BackSpace", {8, 0x0E}, 0x8E},
        {"Up", {0, 0x48}, 0xC8},      {"Left", {0, 0x4B}, 0xCB},    {"2", {'2', 0x03}, 0x83},
    };
    for (const Case& c : cases) {
      Press(c.keys);
      EXPECT_EQ(pc->ReadKey(), c.typed) << c.keys;
      EXPECT_EQ(pc->LastScanCode(), c.typed.scan_code) << c.keys << ": the release must wait in the queue";
      Retraces(3);
      EXPECT_EQ(pc->LastScanCode(), c.port_after_all) << c.keys;
      EXPECT_FALSE(pc->KeyAvailable()) << c.keys << " typed more than one key";
    }
  });
}

TEST_F(SdlPcLive, KeysTypedBeforeTheReadAreReadInOrder) {
  Run([&] {
    Press("x y z");
    Retraces(3);
    for (const TypedKey expected : {TypedKey{'x', 0x2D}, TypedKey{'y', 0x15}, TypedKey{'z', 0x2C}}) {
      ASSERT_TRUE(pc->KeyAvailable());
      EXPECT_EQ(pc->ReadKey(), expected);
    }
    EXPECT_FALSE(pc->KeyAvailable());
  });
}

TEST_F(SdlPcLive, AltEnterTogglesFullScreenWithoutTypingEnter) {
  Run([&] {
    Press("alt+Return");
    Retraces(10);
    EXPECT_FALSE(pc->KeyAvailable());
    Press("alt+Return");
    Retraces(10);
    EXPECT_FALSE(pc->KeyAvailable());
    Press("Return");
    EXPECT_EQ(pc->ReadKey(), (TypedKey{13, 0x1C}));
  });
}

TEST_F(SdlPcLive, TerminationSignalHoldsEscAndEndsKeyReads) {
  Run([&] {
    std::raise(SIGTERM);
    EXPECT_EQ(pc->ReadKey(), (TypedKey{27, 0x01}));
    EXPECT_EQ(pc->LastScanCode(), 0x01);
    Press("a");
    Retraces(3);
    EXPECT_EQ(pc->LastScanCode(), 0x01) << "keys after the quit must not release Esc";
    EXPECT_EQ(pc->ReadKey(), (TypedKey{27, 0x01}));
  });
}

TEST_F(SdlPcLive, GraphicsShowTheMemoryThroughThePaletteOfTheLatestRetrace) {
  Run([&] {
    pc->SetGraphicsMode();
    std::fill(pc->DisplayMemory().begin(), pc->DisplayMemory().end(), 7);
    pc->DisplayMemory()[0] = 8;  // the top-left pixel, 3×3.6 window pixels
    struct Step {
      uint8_t index, red, green, blue;
      Rgb8 centre, corner;
    } const steps[] = {
        {7, 63, 32, 0, {255, 130, 0}, {0, 0, 0}},
        {7, 0, 0, 63, {0, 0, 255}, {0, 0, 0}},  // a palette change alone shows too
        {8, 10, 20, 30, {0, 0, 255}, {40, 81, 121}},
    };
    pc->WritePalette(8, 0, 0, 0);
    for (const Step& step : steps) {
      pc->WritePalette(step.index, step.red, step.green, step.blue);
      Retraces(3);
      EXPECT_EQ(WindowPixel(480, 360), step.centre) << int{step.index};
      EXPECT_EQ(WindowPixel(1, 1), step.corner) << int{step.index};
    }
  });
}

// Only the lower bounds are checked here: how late a wait wakes depends on
// the machine's load and is measured by bench/live/retrace_lateness instead.
TEST_F(SdlPcLive, RetracesNeverComeFasterThanTheRefreshAndDelaysNeverEndEarly) {
  Run([&] {
    const double period_s = 1.0 / platform::retrace::kHz;
    pc->SetGraphicsMode();
    pc->WaitVerticalRetrace();
    const auto start = Clock::now();
    Retraces(70);
    const double elapsed_s = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(elapsed_s, 69 * period_s);

    pc->SetTextMode();
    for (const uint32_t delay_ms : {1u, 20u, 200u}) {
      const auto before = Clock::now();
      pc->Delay(delay_ms);
      const double took_ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
      EXPECT_GE(took_ms, delay_ms) << delay_ms;
    }
  });
}

}  // namespace

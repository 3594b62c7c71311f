// The display layer: 16-bit offsets, the DAC, frame presentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/headless_pc.h"
#include "video/display.h"

namespace {

// Gives each test its own PC, heap and display with a zeroed frame buffer. The destructor body
// runs before the members are destroyed, so the heap is still there to take the block back.
struct DisplayFixture : ::testing::Test {
  DisplayFixture() {
    display.pc = &pc;
    video::BuildRowOffsets(display);
    video::AllocateFrameBuffer(display, heap);
    video::ClearSurface(0, video::FrameBuffer(display));
  }
  ~DisplayFixture() override { video::ReleaseFrameBuffer(display, heap); }
  platform::HeadlessPc pc;
  platform::Heap heap;
  video::Display display;
};

TEST_F(DisplayFixture, PlotPixelWrapsAtSixteenBitsAndDropsOffSurfaceWrites) {
  // The offset is y * 320 + x cut to 16 bits. So (-1, 1) lands on 319, the end of row 0, while
  // (-1, 0) becomes 65535 and (5, 200) becomes 64005, both past 63999, the last pixel.
  struct Case {
    int16_t x, y;
    int expected_offset;  // -1: nothing written
  } const cases[] = {
      {319, 0, 319}, {320, 0, 320}, {-1, 1, 319}, {-1, 0, -1}, {5, 200, -1}, {5, -1, -1}, {319, 199, 63999},
  };
  for (const Case& c : cases) {
    video::Surface target = video::FrameBuffer(display);
    video::ClearSurface(0, target);
    video::PlotPixel(display, c.x, c.y, 7, target);
    std::vector<int> written;
    // Scanning the whole surface also catches a pixel written at a second, wrong offset.
    for (int i = 0; i < video::kSurfaceBytes; ++i) {
      if (target[i] != 0) written.push_back(i);
    }
    if (c.expected_offset < 0) {
      EXPECT_TRUE(written.empty()) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(written, std::vector<int>{c.expected_offset}) << c.x << "," << c.y;
    }
  }
}

// For example, 63 reads back as 63, 64 as 0 and 255 as 63: high bits are dropped, not clamped.
TEST_F(DisplayFixture, PaletteKeepsTheLowSixBitsOfEveryComponent) {
  for (int value = 0; value < 256; ++value) {
    const auto v = static_cast<uint8_t>(value);
    video::WritePaletteEntry(display, 9, v, v, v);
    const platform::Rgb6 read = video::ReadPaletteEntry(display, 9);
    EXPECT_EQ(read, (platform::Rgb6{uint8_t(v & 63), uint8_t(v & 63), uint8_t(v & 63)})) << value;
  }
}

TEST_F(DisplayFixture, GraphicsModeStartsBlackWithEntry255Black) {
  pc.DisplayMemory()[100] = 5;
  video::SetGraphicsMode(display);
  EXPECT_EQ(pc.DisplayMemory()[100], 0);
  EXPECT_EQ(video::ReadPaletteEntry(display, 255), (platform::Rgb6{0, 0, 0}));
}

TEST_F(DisplayFixture, PresentFrameShowsTheFrameAndLeavesZerosBehind) {
  video::SetGraphicsMode(display);
  for (int frame = 0; frame < 3; ++frame) {
    // Values run from 1 to 251, never 0, so a zero found later can only come from the clearing.
    // Adding the frame number changes every pixel between frames, so a stale picture would fail.
    const auto pattern = [frame](int i) { return static_cast<uint8_t>((i + frame) % 251 + 1); };
    video::Surface buffer = video::FrameBuffer(display);
    for (int i = 0; i < video::kSurfaceBytes; ++i) buffer[i] = pattern(i);
    const uint64_t frames_before = pc.FramesScannedOut();
    video::PresentFrame(display);
    EXPECT_EQ(pc.FramesScannedOut(), frames_before + 1);
    for (int i = 0; i < video::kSurfaceBytes; ++i) {
      ASSERT_EQ(pc.DisplayMemory()[i], pattern(i)) << "frame " << frame << " offset " << i;
      // The frame buffer is asked for again because presenting may have put the block behind
      // `buffer` on screen.
      ASSERT_EQ(video::FrameBuffer(display)[i], 0) << "frame " << frame << " offset " << i;
    }
  }
}

// The screen and the frame buffer trade blocks at each presentation; after
// an odd number the heap block is on screen when the buffer is released.
TEST_F(DisplayFixture, ReleasingTheFrameBufferKeepsThePictureOnScreen) {
  video::SetGraphicsMode(display);
  // One presentation, then two, covers both the odd and the even case.
  for (int presented = 1; presented <= 2; ++presented) {
    for (int frame = 1; frame <= presented; ++frame) {
      video::FrameBuffer(display)[777] = static_cast<uint8_t>(frame);
      video::PresentFrame(display);
    }
    video::ReleaseFrameBuffer(display, heap);
    EXPECT_EQ(heap.used_bytes, 0u) << presented;
    EXPECT_EQ(pc.DisplayMemory().data(), pc.OwnDisplayMemory()) << presented;
    EXPECT_EQ(pc.DisplayMemory()[777], presented) << presented;
    EXPECT_EQ(std::count(pc.DisplayMemory().begin(), pc.DisplayMemory().end(), 0), video::kSurfaceBytes - 1);
    // The next round draws into a new buffer, and the fixture's destructor needs one to release.
    video::AllocateFrameBuffer(display, heap);
    video::ClearSurface(0, video::FrameBuffer(display));
  }
}

TEST_F(DisplayFixture, RetraceWaitsAreOneRefreshApart) {
  // The first wait only lines the clock up with a retrace, so that the second measures a whole
  // period.
  video::WaitVerticalRetrace(display);
  const uint64_t first = pc.ClockNanos();
  video::WaitVerticalRetrace(display);
  const uint64_t second = pc.ClockNanos();
  // 1796/125875 s = 14.268 ms; the second call never returns in the same retrace.
  EXPECT_NEAR(static_cast<double>(second - first), 14'268'123.0, 1.0);
}

TEST(Heap, RunsOutWithRuntimeError203) {
  platform::Heap heap;
  // Far below the 64000 bytes of a 320 by 200 frame, so the first allocation must fail.
  heap.capacity_bytes = 1000;
  video::Display display;
  try {
    video::AllocateFrameBuffer(display, heap);
    FAIL() << "the allocation should have ended the program";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 203);
  }
}

}  // namespace

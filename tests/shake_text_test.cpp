// The trembling text writer: its offset sequence, the repeated steps of each
// cycle, and one pattern shared by every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/headless_pc.h"
#include "text/shake_text.h"
#include "text/text_unit.h"

namespace {

struct ShakeFixture : ::testing::Test {
  ShakeFixture() {
    text::TextInit(unit, pc);
    // Glyphs take 8 bytes each, one per row, and the others stay blank. A drawn "o" therefore
    // marks exactly the position where its text starts.
    font['o' * 8] = 0x80;  // a single pixel at the glyph's top-left corner
    unit.file_font_8x8 = font.data();
  }
  video::Surface Frame() { return video::Surface(frame.data(), video::kSurfaceBytes); }

  platform::HeadlessPc pc;
  text::TextUnit unit;
  text::Shaker shaker;
  std::array<uint8_t, 2048> font{};
  std::vector<uint8_t> frame = std::vector<uint8_t>(video::kSurfaceBytes, 0);
};

// The offset comes from the angle before the call advances it. Calls 1 to 9 round (sin, cos): call
// 4 has angle 0.6, and 0.56 and 0.83 give (1, 1). Calls 11 to 19 swap the two: call 12 has angle
// 2.2, and cos -0.59 and sin 0.81 give (-1, 1). The counter wraps to 0 on call 20, and call 21 is
// back to (sin, cos).
TEST_F(ShakeFixture, TheFirstTwentyOneCallsFollowTheKnownSequence) {
  struct Step {
    int16_t counter_after;
    int16_t dx, dy;
  } const steps[] = {
      {1, 0, 1},   {2, 0, 1},   {3, 0, 1},   {4, 1, 1},   {5, 1, 1},   {6, 1, 1},   {7, 1, 0},
      {8, 1, 0},   {9, 1, 0},   {10, 1, 0},  {11, 0, 1},  {12, -1, 1}, {13, -1, 1}, {14, -1, 1},
      {15, -1, 0}, {16, -1, 0}, {17, -1, 0}, {18, -1, 0}, {19, -1, 0}, {0, -1, 0},  {1, -1, -1},
  };
  constexpr int16_t kX = 150;
  constexpr int16_t kY = 96;
  int call = 0;
  for (const Step& s : steps) {
    ++call;
    std::fill(frame.begin(), frame.end(), 0);
    text::ShakeText(shaker, unit, Frame(), kX, kY, "o", 159);

    EXPECT_EQ(shaker.counter, s.counter_after) << "call " << call;
    EXPECT_EQ(shaker.dx, s.dx) << "call " << call;
    EXPECT_EQ(shaker.dy, s.dy) << "call " << call;
    EXPECT_NEAR(shaker.angle, 0.2 * call, 1e-9) << "call " << call;
    // The cursor ends one 8-pixel line below the shaken position, with x back at the start of the
    // text.
    EXPECT_EQ(unit.text_cursor, (text::TextCursor{static_cast<int16_t>(kX + s.dx), static_cast<int16_t>(kY + s.dy + 8)}))
        << "call " << call;
    const int drawn_at = (kY + s.dy) * 320 + kX + s.dx;
    EXPECT_EQ(frame[drawn_at], 159) << "call " << call;
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), video::kSurfaceBytes - 1) << "call " << call;
  }
}

TEST_F(ShakeFixture, TheTenthAndTwentiethCallsRepeatTheOffsetBeforeThemAndNoneIsZero) {
  int16_t previous_dx = 0;
  int16_t previous_dy = 0;
  int repeats_that_differ_from_a_fresh_value = 0;
  for (int call = 1; call <= 400; ++call) {
    // Read before the call, which moves the angle on by 0.2.
    const double angle = shaker.angle;
    text::ShakeText(shaker, unit, Frame(), 100, 96, "o", 159);
    const int phase = call % 20;
    if (phase == 10 || phase == 0) {
      EXPECT_EQ(shaker.dx, previous_dx) << "call " << call;
      EXPECT_EQ(shaker.dy, previous_dy) << "call " << call;
      const bool swapped = phase == 0;
      const double fresh_dx = std::round(swapped ? std::cos(angle) : std::sin(angle));
      const double fresh_dy = std::round(swapped ? std::sin(angle) : std::cos(angle));
      // Call 20 is such a case: angle 3.8 would give a fresh (-1, -1), but the offset stays at
      // (-1, 0) from call 19.
      if (fresh_dx != shaker.dx || fresh_dy != shaker.dy) ++repeats_that_differ_from_a_fresh_value;
    }
    // The squares of sine and cosine add up to 1, so at least one of them is 0.707 or more in size
    // and rounds to 1 or -1.
    EXPECT_FALSE(shaker.dx == 0 && shaker.dy == 0) << "call " << call;
    EXPECT_LE(std::abs(shaker.dx), 1) << "call " << call;
    EXPECT_LE(std::abs(shaker.dy), 1) << "call " << call;
    previous_dx = shaker.dx;
    previous_dy = shaker.dy;
  }
  // The repeats are real: on some of them the angle would have given another offset.
  EXPECT_GT(repeats_that_differ_from_a_fresh_value, 0);
}

TEST_F(ShakeFixture, AnEmptyTextDrawsNothingButStillAdvancesAndSetsCursorAndColours) {
  text::ShakeText(shaker, unit, Frame(), 70, 96, "", 42);
  EXPECT_EQ(shaker.counter, 1);
  EXPECT_NEAR(shaker.angle, 0.2, 1e-12);
  // The first offset (0, 1) is applied, but without a character the cursor does not move down the
  // 8 pixels of a line.
  EXPECT_EQ(unit.text_cursor, (text::TextCursor{70, 97}));
  EXPECT_EQ(unit.glyph_colors, (text::GlyphColors{42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42}));
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), video::kSurfaceBytes);

  text::ShakeText(shaker, unit, Frame(), 70, 96, "o", 159);
  EXPECT_EQ(shaker.counter, 2);
}

TEST_F(ShakeFixture, DifferentTextsShareOnePattern) {
  // This shaker always gets the same text and place, as a reference for the one whose text,
  // position and colour vary. Both share the unit and the frame, so only the shakers' own state is
  // compared, over three full counter cycles of 20 calls.
  text::Shaker alone;
  const std::vector<std::string> texts{"o", "", "oo", "ooo joo"};
  for (int call = 0; call < 60; ++call) {
    text::ShakeText(alone, unit, Frame(), 100, 96, "o", 159);
    text::ShakeText(shaker, unit, Frame(), static_cast<int16_t>(10 * call), 40,
                    texts[static_cast<std::size_t>(call) % texts.size()], static_cast<uint8_t>(call));
    EXPECT_EQ(shaker.counter, alone.counter) << "call " << call;
    EXPECT_EQ(shaker.dx, alone.dx) << "call " << call;
    EXPECT_EQ(shaker.dy, alone.dy) << "call " << call;
  }
}

}  // namespace

// The trembling text writer.
#include "text/shake_text.h"

#include <cmath>

namespace text {
namespace {

constexpr int16_t kSwapCount = 10;
constexpr int16_t kCycleCount = 20;
constexpr double kAngleStep = 0.2;
constexpr double kAmplitude = 1.0;

// Nearest integer, halves away from zero.
int16_t RoundOffset(double value) { return static_cast<int16_t>(std::round(kAmplitude * value)); }

}  // namespace

void ShakeText(Shaker& shaker, TextUnit& unit, video::Surface frame_buffer, int16_t x, int16_t y,
               std::string_view text, uint8_t colour) {
  shaker.counter = static_cast<int16_t>(shaker.counter + 1);
  if (shaker.counter < kSwapCount) {
    shaker.dx = RoundOffset(std::sin(shaker.angle));
    shaker.dy = RoundOffset(std::cos(shaker.angle));
  }
  if (shaker.counter > kSwapCount && shaker.counter < kCycleCount) {
    shaker.dx = RoundOffset(std::cos(shaker.angle));
    shaker.dy = RoundOffset(std::sin(shaker.angle));
  }
  // At 10 and 20 neither branch runs: the previous offset is drawn again.
  if (shaker.counter == kCycleCount) shaker.counter = 0;

  // The place plus the offset, in 16 bits.
  SetTextCursor(unit, static_cast<int16_t>(x + shaker.dx), static_cast<int16_t>(y + shaker.dy));
  SetGlyphColors(unit, colour);
  DrawText(unit, text, kModeFile8x8, frame_buffer);
  shaker.angle += kAngleStep;
}

}  // namespace text

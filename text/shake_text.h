// The trembling text writer: one line in the file font, one colour, drawn one
// pixel off its place in a direction that follows a growing angle.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text_unit.h"
#include "video/display.h"

namespace text {

// One pattern for the whole show, shared by every line; never reset.
struct Shaker {
  int16_t counter = 0;  // 0..19 between calls
  double angle = 0.0;   // radians, +0.2 per call, never reduced
  int16_t dx = 0;       // the current offset, each -1, 0 or 1
  int16_t dy = 0;
};

// Sine and cosine swap roles every ten calls; calls 10 and 20 of each cycle
// keep the previous offset.
void ShakeText(Shaker& shaker, TextUnit& unit, video::Surface frame_buffer, int16_t x, int16_t y,
               std::string_view text, uint8_t colour);

}  // namespace text

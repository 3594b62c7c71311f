// The adapter's current picture as 24-bit RGB: the 320×200 graphics mode
// through its palette, or the 80×25 text screen drawn as 640×400.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/monitor.h"
#include "platform/core/pc.h"

namespace platform {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // row-major, red, green, blue per pixel
};

// What the monitor shows.
RgbImage FrameImage(const Monitor& monitor);
// What a monitor would show of the adapter now. `cursor_on` is the blink
// phase of the text cursor (a hidden cursor stays hidden either way).
RgbImage FrameImage(const Pc& pc, bool cursor_on);

}  // namespace platform

// A palette entry as the VGA's DAC holds it: red, green and blue of six bits
// each (0..63). The PC's palette and the demo palette table are made of it.
#pragma once

#include <cstdint>

namespace platform {

struct Rgb6 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb6&) const = default;
};

}  // namespace platform

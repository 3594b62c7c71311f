// Draws a PCX picture (version 5, 8 bits, one plane, run-length encoded)
// onto a surface, index 255 transparent.
#pragma once

#include <cstdint>
#include <span>

#include "video/display.h"

namespace video {

inline constexpr std::size_t kPcxHeaderBytes = 128;
inline constexpr uint8_t kPcxManufacturer = 10;
inline constexpr uint8_t kPcxVersion = 5;
inline constexpr uint8_t kPcxPaletteMarker = 12;
inline constexpr uint8_t kTransparentIndex = 255;

// Decodes `picture` with its top-left corner at (x, y) of `target`; rows are
// laid out linearly from offset 320·y + x, modulo 65536. With load_palette
// exactly 1 the picture's palette goes into display entries 0..254.
// A picture cut short is drawn as far as its bytes go, and only complete
// palette entries are loaded. The built-in pictures are drawn from their
// decoded form wherever that gives the same pixels.
void DrawPicture(int16_t x, int16_t y, std::span<const uint8_t> picture, Surface target, uint8_t load_palette,
                 Display& display);

}  // namespace video

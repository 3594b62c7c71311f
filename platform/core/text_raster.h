// The text mode's picture: the 80×25 cells drawn through the 8×16 character
// set into 640×400 colour numbers, the 16 text colours, and the DAC's levels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/text_screen.h"

namespace platform {

inline constexpr int kTextPixelWidth = 640;
inline constexpr int kTextPixelHeight = 400;
inline constexpr int kGlyphHeight = 16;

// Draws the 80×25 cells into a 640×400 image of colour numbers 0..15: the
// foreground in the low nibble of the attribute, the background in bits 4–6
// (bit 7, blinking, is shown steady). With `cursor_on`, the hardware cursor
// is an underline on the cell's rows 14 and 15 in its foreground colour.
void RasteriseText(const TextScreen& screen, std::span<const uint8_t, 4096> font_8x16, bool cursor_on,
                   std::span<uint8_t, kTextPixelWidth * kTextPixelHeight> out);

// The cursor's blink phase at retrace `frame`: it toggles every 8 refreshes,
// a 16-frame blink, as on a VGA.
constexpr bool CursorBlinkOn(uint64_t frame) { return (frame / 8) % 2 == 0; }

// The 16 colours of the text mode (the CGA set with brown), 8 bits a component.
struct Rgb8 {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
// Columns: red, green, blue.
inline constexpr std::array<Rgb8, 16> kTextColours{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// A 6-bit DAC level as an 8-bit one: 0 stays 0, 63 becomes 255.
constexpr uint8_t Expand6To8(uint8_t level) { return static_cast<uint8_t>((level * 255 + 31) / 63); }

}  // namespace platform

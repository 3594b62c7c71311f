// Turns the adapter's picture into window pixels: the 4:3 letterbox, the
// nearest-neighbour scaler and the text-mode rasteriser.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/text_screen.h"

namespace platform {

inline constexpr int kTextPixelWidth = 640;
inline constexpr int kTextPixelHeight = 400;
inline constexpr int kGlyphHeight = 16;

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The largest 4:3 rectangle that fits a window of this size, centred; the
// rest of the window is black bars. Empty for an empty window.
PixelRect LetterboxRect(int window_width, int window_height);

// The source row and column that each window row and column of the picture
// shows. Built once per window size and source size.
struct ScaleMap {
  int source_width = 0;
  int source_height = 0;
  int window_width = 0;
  int window_height = 0;
  PixelRect picture;
  std::vector<uint16_t> source_column;  // per picture column
  std::vector<uint16_t> source_row;     // per picture row
  std::vector<uint16_t> column_run;     // per source column: picture columns showing it
};

ScaleMap BuildScaleMap(int source_width, int source_height, int window_width, int window_height);

// 32-bit window pixels: `pitch_pixels` apart from row to row.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  int pitch_pixels = 0;
};

// Paints an indexed source image through `colours` into the window, and the
// bars around it in `black`. Rows that repeat a source row are copied.
void ScaleIndexed(std::span<const uint8_t> source, const ScaleMap& map, const std::array<uint32_t, 256>& colours,
                  uint32_t black, WindowPixels window);

// Draws the 80×25 cells into a 640×400 image of colour numbers 0..15: the
// foreground in the low nibble of the attribute, the background in bits 4–6
// (bit 7, blinking, is shown steady). With `cursor_on`, the hardware cursor
// is an underline on the cell's rows 14 and 15 in its foreground colour.
void RasteriseText(const TextScreen& screen, std::span<const uint8_t, 4096> font_8x16, bool cursor_on,
                   std::span<uint8_t, kTextPixelWidth * kTextPixelHeight> out);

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

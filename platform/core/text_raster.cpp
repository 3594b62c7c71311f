// The text-mode rasteriser.
#include "platform/core/text_raster.h"

#include <algorithm>

namespace platform {

// Paints every cell's full 8×16 block, so nothing left in `out` shows through, then lays the
// cursor over the finished glyphs.
void RasteriseText(const TextScreen& screen, std::span<const uint8_t, 4096> font_8x16, bool cursor_on,
                   std::span<uint8_t, kTextPixelWidth * kTextPixelHeight> out) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = screen.Cell(column, row);
      const uint8_t foreground = cell.attribute & 0x0F;
      const uint8_t background = (cell.attribute >> 4) & 0x07;
      const uint8_t* glyph = font_8x16.data() + cell.character * kGlyphHeight;
      for (int line = 0; line < kGlyphHeight; ++line) {
        uint8_t* pixel = out.data() + (row * kGlyphHeight + line) * kTextPixelWidth + column * 8;
        const uint8_t bits = glyph[line];
        // The top bit is the leftmost pixel, so 0x80 lights pixel 0 alone.
        for (int bit = 0; bit < 8; ++bit) pixel[bit] = (bits & (0x80 >> bit)) ? foreground : background;
      }
    }
  }
  // Must precede the cell lookup below: a hidden cursor's position can lie outside the cells and
  // the image.
  if (!cursor_on || !screen.CursorVisible()) return;
  const uint8_t colour = screen.Cell(screen.CursorColumn(), screen.CursorRow()).attribute & 0x0F;
  for (int line = 14; line < kGlyphHeight; ++line) {
    uint8_t* pixel = out.data() + (screen.CursorRow() * kGlyphHeight + line) * kTextPixelWidth +
                     screen.CursorColumn() * 8;
    std::fill(pixel, pixel + 8, colour);
  }
}

}  // namespace platform

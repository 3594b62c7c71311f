// The text unit: the adapter's ROM fonts and the file font, the text cursor,
// per-row glyph colours and the glyph plotter that draws 8-pixel-wide
// characters pixel by pixel onto a surface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/pc.h"
#include "platform/core/runtime.h"
#include "video/display.h"

namespace text {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphCodes = 256;
inline constexpr int kGlyphColorCount = 16;
inline constexpr std::size_t kFileFontBytes = 2048;  // 256 glyphs of 8 rows
inline constexpr uint8_t kInitialGlyphColor = 15;

using GlyphColors = std::array<uint8_t, kGlyphColorCount>;
using TextRowOffsets = std::array<uint16_t, video::kRows>;

struct TextCursor {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const TextCursor&) const = default;
};

// Font modes as callers pass them: 1 ROM 8×8, 2 ROM 8×16, 3 file 8×8,
// 4 file 8×16. Any other value draws nothing.
inline constexpr uint8_t kModeRom8x8 = 1;
inline constexpr uint8_t kModeRom8x16 = 2;
inline constexpr uint8_t kModeFile8x8 = 3;
inline constexpr uint8_t kModeFile8x16 = 4;

constexpr GlyphColors InitialGlyphColors() {
  GlyphColors colors{};
  colors.fill(kInitialGlyphColor);
  return colors;
}

struct TextUnit {
  TextCursor text_cursor;
  GlyphColors glyph_colors = InitialGlyphColors();  // the unit's constant, not set by TextInit
  uint8_t glyph_slant = 0;      // nonzero: rows shifted right, the top row most
  uint8_t glyph_bold = 0;       // 1: every set pixel doubled one column right
  uint8_t glyph_underline = 0;  // 1: a line on the glyph's bottom row
  uint8_t glyph_strike = 0;     // 1: a line through the glyph
  std::span<const uint8_t> rom_font_8x8;
  std::span<const uint8_t> rom_font_8x16;
  uint8_t* file_font_8x8 = nullptr;         // heap block of kFileFontBytes once loaded
  std::span<const uint8_t> file_font_8x16;  // a slot nothing ever fills
  TextRowOffsets text_row_offsets{};
};

void TextInit(TextUnit& unit, const platform::Pc& pc);
void FetchRomFonts(TextUnit& unit, const platform::Pc& pc);

void SetTextCursor(TextUnit& unit, int16_t x, int16_t y);
void SetGlyphColors(TextUnit& unit, uint8_t colour);

// Draws the line at the cursor, 8 pixels a character, then moves the cursor
// one line down (8 or 16 rows by mode); x stays.
void DrawText(TextUnit& unit, std::string_view text, uint8_t mode, video::Surface target);
// One glyph with its top-left corner at (x, y).
void DrawGlyph(const TextUnit& unit, int16_t x, int16_t y, uint8_t code, uint8_t mode, video::Surface target);
// The byte at TextRowOffsets[y] + x (16-bit), rows 0..199 only.
void PlotTextPixel(const TextUnit& unit, int16_t x, int16_t y, uint8_t colour, video::Surface target);

// Takes a 2048-byte block from the heap (cleared) and reads the font file,
// its name matched without regard to case, into it. True only when the file
// opened and all 2048 bytes were read; a shorter file still fills the block
// as far as it goes (the caller draws with whatever glyphs it got).
bool LoadFileFont(TextUnit& unit, platform::Heap& heap, std::string_view file_name);
void ReleaseFileFont(TextUnit& unit, platform::Heap& heap);

}  // namespace text

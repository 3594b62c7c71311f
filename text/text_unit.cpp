// Fonts, text cursor and glyph plotter. Every glyph pixel goes through the
// unit's own row table and a 16-bit offset, like the rest of the display.
#include "text/text_unit.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <string>

#include "platform/core/file_input.h"

namespace text {
namespace {

enum class FontSlot : uint8_t { Rom8x8, Rom8x16, File8x8, File8x16 };

struct FontMode {
  uint8_t mode;
  FontSlot font;
  int16_t rows;
  int color_step;  // glyph row j takes GlyphColors[color_step * j]
  int16_t underline_row;
  int underline_color;
  int16_t strike_row;
  int strike_color;
  int16_t cursor_advance;
};

// mode  font               rows  colour step  underline row, colour  strike row, colour  cursor advance
constexpr std::array<FontMode, 4> kFontModes{{
    {kModeRom8x8, FontSlot::Rom8x8, 8, 2, 7, 7, 4, 4, 8},
    {kModeRom8x16, FontSlot::Rom8x16, 16, 1, 15, 15, 7, 7, 16},
    {kModeFile8x8, FontSlot::File8x8, 8, 2, 7, 7, 4, 4, 8},
    {kModeFile8x16, FontSlot::File8x16, 16, 1, 15, 15, 7, 7, 16},
}};
static_assert(kFontModes.size() == 4);

const FontMode* FindFontMode(uint8_t mode) {
  for (const FontMode& row : kFontModes) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

std::span<const uint8_t> FontTable(const TextUnit& unit, FontSlot slot) {
  switch (slot) {
    case FontSlot::Rom8x8:
      return unit.rom_font_8x8;
    case FontSlot::Rom8x16:
      return unit.rom_font_8x16;
    case FontSlot::File8x8:
      if (unit.file_font_8x8 == nullptr) return {};
      return {unit.file_font_8x8, kFileFontBytes};
    case FontSlot::File8x16:
      return unit.file_font_8x16;
  }
  return {};
}

// Coordinates are 16-bit: a sum past 32767 wraps before it reaches the plot.
int16_t Add16(int16_t a, int b) { return static_cast<int16_t>(a + b); }

// Plots one set pixel, and its bold twin one column to the right.
void PlotGlyphPixel(const TextUnit& unit, int16_t x, int16_t y, uint8_t colour, video::Surface target) {
  PlotTextPixel(unit, x, y, colour, target);
  if (unit.glyph_bold == 1) PlotTextPixel(unit, Add16(x, 1), y, colour, target);
}

// A glyph without slant, bold, underline or strike writes each of its set
// pixels at its own offset, so the order of the writes does not matter and
// the rows are walked bit by bit over the set pixels only.
void DrawPlainGlyph(const TextUnit& unit, int16_t x, int16_t y, std::span<const uint8_t> glyph, int color_step,
                    video::Surface target) {
  for (int j = 0; j < static_cast<int>(glyph.size()); ++j) {
    const int16_t row = Add16(y, j);
    unsigned bits = glyph[j];
    if (bits == 0 || row < 0 || row >= video::kRows) continue;
    const uint8_t colour = unit.glyph_colors[color_step * j];
    const uint16_t row_offset = unit.text_row_offsets[row];
    while (bits != 0) {
      const int i = std::countl_zero(static_cast<uint8_t>(bits));
      bits &= ~(0x80u >> i);
      video::WriteSurfaceByte(target, static_cast<uint16_t>(row_offset + Add16(x, i)), colour);
    }
  }
}

}  // namespace

void FetchRomFonts(TextUnit& unit, const platform::Pc& pc) {
  unit.rom_font_8x16 = pc.RomFont8x16();
  unit.rom_font_8x8 = pc.RomFont8x8();
}

void TextInit(TextUnit& unit, const platform::Pc& pc) {
  FetchRomFonts(unit, pc);
  unit.text_cursor = {0, 0};
  unit.glyph_slant = 0;
  unit.glyph_bold = 0;
  unit.glyph_underline = 0;
  unit.glyph_strike = 0;
  for (int y = 0; y < video::kRows; ++y) {
    unit.text_row_offsets[y] = static_cast<uint16_t>(y * video::kColumns);
  }
}

void SetTextCursor(TextUnit& unit, int16_t x, int16_t y) { unit.text_cursor = {x, y}; }

void SetGlyphColors(TextUnit& unit, uint8_t colour) { unit.glyph_colors.fill(colour); }

void DrawText(TextUnit& unit, std::string_view text, uint8_t mode, video::Surface target) {
  if (text.empty()) return;
  const FontMode* font_mode = FindFontMode(mode);
  if (font_mode == nullptr) return;
  const TextCursor cursor = unit.text_cursor;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int16_t x = Add16(cursor.x, static_cast<int>(kGlyphWidth * k));
    DrawGlyph(unit, x, cursor.y, static_cast<uint8_t>(text[k]), mode, target);
  }
  unit.text_cursor.y = Add16(unit.text_cursor.y, font_mode->cursor_advance);
}

void DrawGlyph(const TextUnit& unit, int16_t x, int16_t y, uint8_t code, uint8_t mode, video::Surface target) {
  const FontMode* font_mode = FindFontMode(mode);
  if (font_mode == nullptr) return;
  const std::span<const uint8_t> font = FontTable(unit, font_mode->font);
  const int rows = font_mode->rows;
  // A font slot that holds no table (mode 4, or the file font before it is
  // loaded) has nothing to draw.
  if (font.size() < static_cast<std::size_t>(kGlyphCodes * rows)) return;
  const std::span<const uint8_t> glyph = font.subspan(static_cast<std::size_t>(code * rows), rows);

  if (unit.glyph_slant == 0 && unit.glyph_bold == 0 && unit.glyph_underline == 0 && unit.glyph_strike == 0) {
    DrawPlainGlyph(unit, x, y, glyph, font_mode->color_step, target);
    return;
  }
  // Column outer, row inner, as the glyph was always walked.
  for (int i = 0; i < kGlyphWidth; ++i) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> i);
    for (int j = 0; j < rows; ++j) {
      if ((glyph[j] & mask) == 0) continue;
      const uint8_t colour = unit.glyph_colors[font_mode->color_step * j];
      const int shift = unit.glyph_slant != 0 ? (rows - 1 - j) / 2 : 0;
      PlotGlyphPixel(unit, Add16(x, i + shift), Add16(y, j), colour, target);
    }
    if (unit.glyph_underline == 1) {
      PlotTextPixel(unit, Add16(x, i), Add16(y, font_mode->underline_row),
                    unit.glyph_colors[font_mode->underline_color], target);
    }
    if (unit.glyph_strike == 1) {
      PlotTextPixel(unit, Add16(x, i), Add16(y, font_mode->strike_row), unit.glyph_colors[font_mode->strike_color],
                    target);
    }
  }
}

void PlotTextPixel(const TextUnit& unit, int16_t x, int16_t y, uint8_t colour, video::Surface target) {
  if (y < 0 || y >= video::kRows) return;
  // The offset wraps at 16 bits: x = -1 on row 0 is 65535, off the surface,
  // and x past 319 runs on into the next row.
  video::WriteSurfaceByte(target, static_cast<uint16_t>(unit.text_row_offsets[y] + x), colour);
}

bool LoadFileFont(TextUnit& unit, platform::Heap& heap, std::string_view file_name) {
  // The block comes first, so it exists even when the file does not. It is
  // cleared so that glyphs a short or missing file leaves out stay invisible.
  unit.file_font_8x8 = platform::HeapAllocate(heap, kFileFontBytes);
  std::fill_n(unit.file_font_8x8, kFileFontBytes, uint8_t{0});

  // Found whatever its case, as the module and SOUND.CFG are.
  const int fd = platform::OpenRegularForReading(platform::NameIgnoringCase(std::string(file_name)));
  if (fd < 0) return false;
  const long bytes_read = platform::ReadUpTo(fd, unit.file_font_8x8, kFileFontBytes);
  const bool closed = close(fd) == 0;
  return bytes_read == static_cast<long>(kFileFontBytes) && closed;
}

void ReleaseFileFont(TextUnit& unit, platform::Heap& heap) {
  platform::HeapRelease(heap, unit.file_font_8x8, kFileFontBytes);
  unit.file_font_8x8 = nullptr;
}

}  // namespace text

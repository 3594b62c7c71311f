// Bitmap fonts drawn as text art: one block per glyph, headed by its code,
// then one line of '#' (set) and '.' (clear) per row. Parsing, the 8×8 set
// sampled from the 8×16 one, and the files generated from them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fonts {

inline constexpr int kGlyphCount = 256;
inline constexpr int kGlyphWidth = 8;

// A font of 256 glyphs, `rows` bytes each, bit 7 the leftmost column.
struct Font {
  int rows = 0;
  std::vector<uint8_t> bytes;              // kGlyphCount × rows
  std::array<bool, kGlyphCount> drawn{};   // the glyph had a block in the source
};

// Parses text art with glyphs of `rows` rows. On failure returns nothing
// and puts "line N: what" into `error`.
std::optional<Font> ParseFont(std::string_view text, int rows, std::string& error);

// The 8-row set the adapter offers beside its 16-row one: eight of the
// sixteen rows of each glyph, chosen so that its strokes survive.
Font SampleFont8x8(const Font& font8x16);

// Source of the platform's character-set tables.
std::string CharSetSource(const Font& font8x16, const Font& font8x8);

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);

}  // namespace fonts

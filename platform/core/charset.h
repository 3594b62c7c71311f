// The adapter's character sets (code page 437, our own glyphs) and the
// mapping between code page 437 and Unicode.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// 256 glyphs of 16 rows, one byte a row, bit 7 the leftmost column.
std::span<const uint8_t, 4096> CharSet8x16();
// 256 glyphs of 8 rows, derived from the 8×16 set.
std::span<const uint8_t, 2048> CharSet8x8();

// Appends the UTF-8 form of a code page 437 byte.
void AppendCp437AsUtf8(uint8_t byte, std::string& out);
// The code page 437 byte of a Unicode code point, or 0 when it has none.
uint8_t Cp437FromCodePoint(char32_t code_point);
// One code point from the front of a non-empty `text`, or U+FFFD for a
// broken sequence; `text` loses the bytes taken.
char32_t TakeCodePoint(std::string_view& text);

}  // namespace platform

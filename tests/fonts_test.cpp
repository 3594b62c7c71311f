// The two fonts: the text-mode character set and the demo font file, their
// text-art sources, and code page 437 ↔ Unicode.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "demo/timeline.h"
#include "platform/core/charset.h"
#include "tools/font_tool/font_source.h"

namespace {

// Checks that the committed font tables match their text-art sources, that glyphs keep the shapes
// screens rely on, and that code page 437 converts to Unicode and back. Sources go through
// LoadSource into flat tables with a fixed number of bytes per character code, which Pixel and
// GlyphEmpty then index. The CharSet tests read the tables linked into the program, while the
// DemoFont tests read the font file afresh for each test. Files are found from the source
// directory compiled in as kRoot, so the working directory does not matter.
const std::string kRoot = VEXILUNE_SOURCE_DIR;

// An unreadable file becomes empty text, so the failure shows in the caller's size check or
// comparison, not as an exception here.
std::string ReadOrEmpty(const std::string& path) { return fonts::ReadTextFile(path).value_or(std::string{}); }

fonts::Font LoadSource(const std::string& name, int rows) {
  std::string error;
  const auto font = fonts::ParseFont(ReadOrEmpty(kRoot + "/assets/src/" + name), rows, error);
  // This check does not stop the test, so a failed parse still returns a blank font of the full
  // 256 * rows bytes, and callers can compare or index it without running past its end.
  EXPECT_TRUE(font.has_value()) << name << ": " << error;
  return font.value_or(fonts::Font{rows, std::vector<uint8_t>(256 * rows), {}});
}

bool Pixel(std::span<const uint8_t> table, int rows, int code, int column, int row) {
  // Glyphs lie one after another, one byte per row, with the leftmost pixel in the top bit. For
  // code 0x41 in a 16-row set, row 2 is byte 65 * 16 + 2 = 1042, and column 3 is mask 0x10.
  return (table[code * rows + row] & (0x80 >> column)) != 0;
}

bool GlyphEmpty(std::span<const uint8_t> table, int rows, int code) {
  for (int row = 0; row < rows; ++row)
    if (table[code * rows + row] != 0) return false;
  return true;
}

// Decodes one UTF-8 sequence of one to three bytes.
char32_t DecodeUtf8(const std::string& s) {
  // The cast through uint8_t comes first because char may be signed: 0xC3 would otherwise widen to
  // 0xFFFFFFC3 and spoil the shifts.
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(s[i])); };
  if (s.size() == 1) return b(0);
  // For "ä", bytes C3 A4, this gives (0x03 << 6) | 0x24 = 0xE4.
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  // Any other length is taken as three bytes, so callers must pass one whole sequence. For "─",
  // bytes E2 94 80, the parts 0x2000, 0x500 and 0 make 0x2500.
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

TEST(CharSet, RegeneratingFromTheSourceReproducesTheCommittedTable) {
  const fonts::Font font16 = LoadSource("charset8x16.txt", 16);
  // The 8-row set has no source of its own here: it is sampled from the 16-row font, so editing
  // the one text file changes both tables.
  const std::string generated = fonts::CharSetSource(font16, fonts::SampleFont8x8(font16));
  // Comparing inside EXPECT_TRUE keeps two whole source files out of the failure output.
  EXPECT_TRUE(generated == ReadOrEmpty(kRoot + "/platform/core/charset_data.cpp"))
      << "platform/core/charset_data.cpp is stale: build the 'fonts' target";
  // The text comparison covers the file on disk; this one covers the table actually linked into
  // the test.
  const auto built = platform::CharSet8x16();
  EXPECT_TRUE(std::equal(built.begin(), built.end(), font16.bytes.begin()));
}

TEST(CharSet, TheCharactersTheTextScreensWriteHaveGlyphs) {
  std::vector<int> codes;
  for (int c = 33; c <= 126; ++c) codes.push_back(c);
  // Beyond printable ASCII: line-drawing characters, shades and blocks, then accented letters and
  // the cap sign 0xEF.
  for (int c : {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xD9, 0xDA, 0xDB, 0xDC,
                0xDD, 0xDE, 0xDF, 0x84, 0x94, 0x86, 0x8E, 0x99, 0x8F, 0x82, 0x81, 0xEF})
    codes.push_back(c);
  for (int c : codes) {
    EXPECT_FALSE(GlyphEmpty(platform::CharSet8x16(), 16, c)) << std::hex << c;
    EXPECT_FALSE(GlyphEmpty(platform::CharSet8x8(), 8, c)) << std::hex << c;
  }
  EXPECT_TRUE(GlyphEmpty(platform::CharSet8x16(), 16, ' '));
  EXPECT_TRUE(GlyphEmpty(platform::CharSet8x16(), 16, 0));
}

// Each line character reaches exactly the cell edges of its arms, so cells
// join: single lines on row 7 and columns 3-4, double lines on rows 6 and 8
// and columns 1-2 and 5-6 (rows 3, and 2 and 4, in the 8-row set).
TEST(CharSet, BoxCharactersJoinCellToCell) {
  struct Case {
    uint8_t code;
    int up, down, left, right;  // 0 none, 1 single, 2 double
  } const cases[] = {
      {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
      {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
      {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
      {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
      {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
      {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
      {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
      {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
  };
  // Weight 2 is found by exclusion, leaving columns 1, 2, 5 and 6. Weight 0 is false for every
  // column, so a missing arm demands a blank edge, not just an unchecked one.
  const auto in_column = [](int weight, int column) {
    return weight == 1 ? column == 3 || column == 4 : weight == 2 && column != 0 && column != 3 && column != 4 && column != 7;
  };
  struct Set {
    std::span<const uint8_t> table;
    int rows, line_row;  // the single line's row; double lines lie one above and one below
  } const sets[] = {{platform::CharSet8x16(), 16, 7}, {platform::CharSet8x8(), 8, 3}};
  for (const auto& set : sets) {
    const auto in_row = [&](int weight, int row) {
      return weight == 1 ? row == set.line_row : weight == 2 && (row == set.line_row - 1 || row == set.line_row + 1);
    };
    for (const auto& c : cases) {
      // Only the outer rows and columns are compared, since those decide whether neighbours join.
      // For 0xB5, with arms 1, 1, 2, 0, the top and bottom rows have just columns 3 and 4 set,
      // column 0 has the two double-line rows, and column 7 is blank.
      const int bottom = set.rows - 1;
      for (int column = 0; column < 8; ++column) {
        // The unary plus turns the uint8_t into an int, so the message shows a hex number instead
        // of a raw character.
        EXPECT_EQ(Pixel(set.table, set.rows, c.code, column, 0), in_column(c.up, column)) << std::hex << +c.code;
        EXPECT_EQ(Pixel(set.table, set.rows, c.code, column, bottom), in_column(c.down, column)) << std::hex << +c.code;
      }
      // Corner pixels are tested by both loops, which agree: no arm of any weight reaches a
      // corner.
      for (int row = 0; row < set.rows; ++row) {
        EXPECT_EQ(Pixel(set.table, set.rows, c.code, 0, row), in_row(c.left, row)) << std::hex << +c.code;
        EXPECT_EQ(Pixel(set.table, set.rows, c.code, 7, row), in_row(c.right, row)) << std::hex << +c.code;
      }
    }
  }
}

TEST(CharSet, BlocksFillTheirPartOfTheCellAndShadesGrowDarker) {
  struct Case {
    // The half blocks are complements: 0xDF and 0xDC split the cell at row 8, 0xDD and 0xDE at
    // column 4, so a pair fills it without gap or overlap.
    uint8_t code;
    bool (*inside)(int column, int row);
  } const cases[] = {
      {0xDB, [](int, int) { return true; }},
      {0xDF, [](int, int row) { return row < 8; }},
      {0xDC, [](int, int row) { return row >= 8; }},
      {0xDD, [](int column, int) { return column < 4; }},
      {0xDE, [](int column, int) { return column >= 4; }},
  };
  for (const auto& c : cases)
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 8; ++column)
        EXPECT_EQ(Pixel(platform::CharSet8x16(), 16, c.code, column, row), c.inside(column, row))
            << std::hex << +c.code << " at " << column << "," << row;
  const auto ink = [](int code) {
    int n = 0;
    for (int row = 0; row < 16; ++row) n += std::popcount(platform::CharSet8x16()[code * 16 + row]);
    return n;
  };
  // A cell has 8 * 16 = 128 pixels, so the three shades are exactly a quarter, a half and three
  // quarters full.
  EXPECT_EQ(ink(0xB0), 32);
  EXPECT_EQ(ink(0xB1), 64);
  EXPECT_EQ(ink(0xB2), 96);
}


std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = ReadOrEmpty(path);
  return {text.begin(), text.end()};
}

// The runs of set pixels in one glyph row, left to right.
int Runs(uint8_t bits) {
  // A run is counted at its first pixel, where the left neighbour, mask 0x100 >> column, is clear;
  // column 0 has no neighbour. 0x66 starts runs at columns 1 and 5 and gives 2.
  int runs = 0;
  for (int column = 0; column < 8; ++column)
    if ((bits & (0x80 >> column)) && (column == 0 || !(bits & (0x100 >> column)))) ++runs;
  return runs;
}

struct DemoFont : ::testing::Test {
  std::vector<uint8_t> file = ReadBytes(kRoot + "/assets/vexilune.fnt");
  // The result is a view into file, valid as long as the fixture lives. The uint8_t code keeps the
  // offset within a 2048-byte file.
  std::span<const uint8_t> Glyph(uint8_t code) const { return std::span(file).subspan(code * 8, 8); }
  bool Empty(uint8_t code) const { return GlyphEmpty(file, 8, code); }
  // 256 glyphs of 8 bytes. A fatal failure in SetUp keeps the test body from running, so Glyph is
  // not used on a short file.
  void SetUp() override { ASSERT_EQ(file.size(), 2048u); }
};

TEST_F(DemoFont, RegeneratingFromTheSourceReproducesTheCommittedFile) {
  EXPECT_TRUE(LoadSource("font8x8.txt", 8).bytes == file) << "assets/vexilune.fnt is stale: build the 'fonts' target";
}

TEST_F(DemoFont, EveryCharacterTheShowWritesHasAGlyph) {
  const std::vector<std::string_view> texts = demo::ShowTexts();
  // Guards against a nearly empty list, with which the loop below would pass while checking next
  // to nothing.
  ASSERT_GT(texts.size(), 20u);
  for (std::string_view text : texts)
    for (char c : text)
      if (c != ' ') {
        EXPECT_FALSE(Empty(static_cast<uint8_t>(c))) << "'" << c << "' in " << text;
      }
  for (int code = 33; code <= 126; ++code) EXPECT_FALSE(Empty(static_cast<uint8_t>(code))) << code;
  EXPECT_TRUE(Empty(' '));
}

TEST_F(DemoFont, RowSevenStaysClearExceptForDescenders) {
  // The last entry is the code page 437 code for ÿ, whose tail descends like that of y.
  const std::string descenders = "gjpqy,;_\x98";
  for (int code = 33; code < 256; ++code) {
    const bool descends = descenders.find(static_cast<char>(code)) != std::string::npos;
    if (!descends) {
      EXPECT_EQ(Glyph(static_cast<uint8_t>(code))[7], 0) << "code " << code;
    }
  }
  for (char c : descenders) EXPECT_NE(Glyph(static_cast<uint8_t>(c))[7], 0) << c;
}

// Text advances 8 pixels a character, so a narrow glyph must stand in the
// middle of its cell or the gaps on either side of it differ.
TEST_F(DemoFont, EveryGlyphIsCentredInItsCell) {
  for (int code = 33; code < 256; ++code) {
    if (Empty(static_cast<uint8_t>(code))) continue;
    // All rows are merged into one byte, so the margins are those of the glyph's widest extent,
    // not of a single row.
    uint8_t ink = 0;
    for (uint8_t row : Glyph(static_cast<uint8_t>(code))) ink |= row;
    const int left = std::countl_zero(ink), right = std::countr_zero(ink);
    // An odd width leaves one spare column, which must be on the right: 0x7C has 1 clear column
    // left and 2 right and passes, while 0x3E has 2 and 1 and fails.
    EXPECT_TRUE(right == left || right == left + 1) << "code " << code << ": " << left << " clear columns left, "
                                                    << right << " right";
  }
}

TEST_F(DemoFont, CapitalsDifferFromLowerCase) {
  for (char c = 'a'; c <= 'z'; ++c) {
    const auto lower = Glyph(static_cast<uint8_t>(c)), upper = Glyph(static_cast<uint8_t>(c - 'a' + 'A'));
    EXPECT_FALSE(std::equal(lower.begin(), lower.end(), upper.begin())) << c;
  }
}

TEST_F(DemoFont, UmlautAHasTwoDotsAboveAndCapIsOpenBelow) {
  const auto a = Glyph('a'), a_umlaut = Glyph(0x84);
  EXPECT_EQ(Runs(a_umlaut[0]), 2) << "two dots on the top row";
  EXPECT_EQ(a_umlaut[1], 0) << "a clear row between the dots and the letter";
  // From row 2 down the letter must be identical to the plain a, so a change to one glyph has to
  // be made to both.
  EXPECT_TRUE(std::equal(a.begin() + 2, a.end(), a_umlaut.begin() + 2));
  const auto cap = Glyph(0xEF);
  // The scans look for the first and last inked rows and rely on the glyph having some ink.
  int top = 0, bottom = 7;
  while (cap[top] == 0) ++top;
  while (cap[bottom] == 0) --bottom;
  EXPECT_EQ(Runs(cap[top]), 1) << "closed on top";
  EXPECT_EQ(Runs(cap[bottom]), 2) << "open below";
  EXPECT_GE(bottom - top, 4) << "as tall as a letter";
}

TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  std::set<char32_t> seen;
  // Code 0 is left out because it becomes a space, as code 32 does, and would break both the round
  // trip and the uniqueness check.
  for (int byte = 1; byte < 256; ++byte) {
    std::string utf8;
    platform::AppendCp437AsUtf8(static_cast<uint8_t>(byte), utf8);
    const char32_t cp = DecodeUtf8(utf8);
    EXPECT_EQ(platform::Cp437FromCodePoint(cp), byte) << std::hex << byte;
    EXPECT_TRUE(seen.insert(cp).second) << "two codes share U+" << std::hex << +cp;
    if (byte < 0x20) {
      EXPECT_GE(cp, 0x80u) << "control code " << byte << " shows as its symbol";
    }
  }
  std::string zero;
  platform::AppendCp437AsUtf8(0, zero);
  EXPECT_EQ(zero, " ");
}

TEST(Cp437, KnownCharacters) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } const cases[] = {
      {'A', "A"}, {0x84, "ä"}, {0x94, "ö"}, {0x8F, "Å"}, {0xEF, "∩"}, {0xC4, "─"}, {0xDA, "┌"},
      {0xDB, "█"}, {0xB0, "░"}, {0x01, "☺"}, {0x7F, "⌂"}, {0xE1, "ß"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    std::string out;
    platform::AppendCp437AsUtf8(c.byte, out);
    EXPECT_EQ(out, c.utf8) << std::hex << +c.byte;
    EXPECT_EQ(platform::Cp437FromCodePoint(DecodeUtf8(c.utf8)), c.byte) << c.utf8;
  }
  // A plain newline also maps to 10, although byte 10 itself converts to a symbol above 0x7F, so
  // two code points lead to that code.
  EXPECT_EQ(platform::Cp437FromCodePoint(U'\n'), '\n');
  // Characters outside the code page yield 0.
  EXPECT_EQ(platform::Cp437FromCodePoint(U'€'), 0);
  EXPECT_EQ(platform::Cp437FromCodePoint(U'😀'), 0);
}

TEST(FontSource, MalformedSourcesAreRejectedWithTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } const cases[] = {
      {"no header", "#.......\n", "line 1: expected a glyph header"},
      {"bad code", "0xG1\n", "line 1: expected a glyph header"},
      {"short row", "; c\n0x41 A\n#.#\n", "line 3: expected a row"},
      {"bad character", "0x41\n#.#.#.#x\n", "line 2: expected a row"},
      {"too few rows", "0x41\n########\n", "line 2: glyph ends early"},
      {"twice", "0x41\n########\n########\n0x41\n", "line 4: glyph drawn twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(fonts::ParseFont(c.text, 2, error).has_value()) << c.name;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the message may vary.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
  }
  // The accepted variations together: CRLF line ends, a blank line between glyphs, a header
  // without a label, and lower-case hex digits.
  std::string error;
  const auto font = fonts::ParseFont("0x41 A\r\n#......#\r\n.######.\r\n\r\n0xff\n########\n........\n", 2, error);
  ASSERT_TRUE(font.has_value()) << error;
  // Each # is a set bit from the left: #......# is 0x81 and .######. is 0x7E.
  EXPECT_EQ(font->bytes[0x41 * 2], 0x81);
  EXPECT_EQ(font->bytes[0x41 * 2 + 1], 0x7E);
  EXPECT_EQ(font->bytes[0xFF * 2], 0xFF);
  EXPECT_TRUE(font->drawn[0x41] && font->drawn[0xFF] && !font->drawn[0x42]);
}

}  // namespace

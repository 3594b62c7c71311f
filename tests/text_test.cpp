// The text unit: the glyph plotter's colour rule, styles and limits, the
// cursor, and loading the file font.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/headless_pc.h"
#include "test_support.h"
#include "text/text_unit.h"

namespace {

using Pixels = std::map<int, uint8_t>;  // offset -> colour, for every non-zero byte

// The expected place is worked out here with 320 columns, apart from the unit's own row table, so
// a wrong table shows up. Nothing is clipped: an x of 320 gives column 0 of the next row.
int Offset(int x, int y) { return y * 320 + x; }

struct TextFixture : ::testing::Test {
  TextFixture() {
    // TextInit points both ROM spans at the machine's fonts, so it has to run before the
    // assignments below. In the other order, glyph rows set by a test would not reach the ROM
    // modes. The spans view the fixture's arrays without copying them, so later changes to the
    // arrays are drawn at once.
    text::TextInit(unit, pc);
    unit.rom_font_8x8 = rom_8x8;
    unit.rom_font_8x16 = rom_8x16;
    unit.file_font_8x8 = file_8x8.data();
  }

  video::Surface Target() { return video::Surface(buffer.data(), video::kSurfaceBytes); }

  // A pixel drawn in colour 0 looks the same as an untouched byte, so the tests draw in non-zero
  // colours. Comparing the whole map also catches stray pixels, not just lost ones.
  Pixels Written() const {
    Pixels pixels;
    for (int i = 0; i < video::kSurfaceBytes; ++i) {
      if (buffer[i] != 0) pixels[i] = buffer[i];
    }
    return pixels;
  }

  // Sets glyph row `row` of `code` in the font that `mode` draws from.
  void SetGlyphRow(uint8_t mode, uint8_t code, int row, uint8_t bits) {
    // Glyphs lie one after another, one byte per row, the highest bit being the leftmost column.
    // In an 8-row font, row 3 of code 0x81 is byte 129 * 8 + 3 = 1035. Mode 4 has no table here,
    // so it sets nothing.
    if (mode == text::kModeRom8x8) rom_8x8[code * 8 + row] = bits;
    if (mode == text::kModeRom8x16) rom_8x16[code * 16 + row] = bits;
    if (mode == text::kModeFile8x8) file_8x8[code * 8 + row] = bits;
  }

  // Distinct colours per row entry, so a pixel tells which entry it took.
  void NumberGlyphColors() {
    // With these values row 3 of an 8-row glyph shows 106, because it takes entry 2 * 3, while row
    // 3 of a 16-row glyph shows 103.
    for (int i = 0; i < text::kGlyphColorCount; ++i) unit.glyph_colors[i] = static_cast<uint8_t>(100 + i);
  }

  platform::HeadlessPc pc;
  text::TextUnit unit;
  std::array<uint8_t, 2048> rom_8x8{};
  std::array<uint8_t, 4096> rom_8x16{};
  std::array<uint8_t, 2048> file_8x8{};
  std::vector<uint8_t> buffer = std::vector<uint8_t>(video::kSurfaceBytes, 0);
};

TEST(TextInit, ResetsCursorStylesAndRowsButLeavesTheGlyphColours) {
  platform::HeadlessPc pc;
  text::TextUnit unit;
  EXPECT_EQ(unit.glyph_colors, (text::GlyphColors{15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}));

  // Cursor and styles are moved off their defaults first; otherwise the checks would pass even if
  // TextInit reset nothing.
  unit.text_cursor = {40, 50};
  unit.glyph_slant = unit.glyph_bold = unit.glyph_underline = unit.glyph_strike = 1;
  unit.glyph_colors.fill(3);
  text::TextInit(unit, pc);

  EXPECT_EQ(unit.text_cursor, (text::TextCursor{0, 0}));
  EXPECT_EQ(unit.glyph_slant + unit.glyph_bold + unit.glyph_underline + unit.glyph_strike, 0);
  EXPECT_EQ(unit.glyph_colors[0], 3);
  EXPECT_EQ(unit.glyph_colors[15], 3);
  EXPECT_EQ(unit.text_row_offsets[1], 320);
  // The last row starts at 199 * 320 = 63680, which still fits the table's 16-bit entries.
  EXPECT_EQ(unit.text_row_offsets[199], 63680);
  // Comparing the data pointers shows that the unit refers to the machine's own tables. They must
  // therefore outlive the unit's use of them.
  EXPECT_EQ(unit.rom_font_8x8.data(), pc.RomFont8x8().data());
  EXPECT_EQ(unit.rom_font_8x8.size(), 2048u);
  EXPECT_EQ(unit.rom_font_8x16.data(), pc.RomFont8x16().data());
  EXPECT_EQ(unit.rom_font_8x16.size(), 4096u);
  EXPECT_EQ(unit.file_font_8x8, nullptr);
  EXPECT_TRUE(unit.file_font_8x16.empty());
}

TEST_F(TextFixture, EightRowGlyphsTakeEveryOtherColourAndSixteenRowGlyphsAll) {
  struct Case {
    uint8_t mode;
    int row;
    uint8_t colour;
  } const cases[] = {
      {3, 0, 100}, {3, 3, 106}, {3, 7, 114}, {1, 3, 106}, {1, 7, 114}, {2, 3, 103}, {2, 8, 108}, {2, 15, 115},
  };
  NumberGlyphColors();
  for (const Case& c : cases) {
    std::fill(buffer.begin(), buffer.end(), 0);
    // Bits 0x81 set the outermost columns, so one row checks both edges: x = 40 and x = 47. The
    // code 0x81 is above 127, which also checks that the glyph index is unsigned.
    SetGlyphRow(c.mode, 0x81, c.row, 0x81);
    text::DrawGlyph(unit, 40, 30, 0x81, c.mode, Target());
    const Pixels expected{{Offset(40, 30 + c.row), c.colour}, {Offset(47, 30 + c.row), c.colour}};
    EXPECT_EQ(Written(), expected) << "mode " << int{c.mode} << " row " << c.row;
    // The font tables outlive the case. Without this, the row 0 pixels of the first mode 3 case
    // would appear again in the row 3 case.
    SetGlyphRow(c.mode, 0x81, c.row, 0);
  }
}

TEST_F(TextFixture, OneColourFillsEveryPixelOfEveryMode) {
  rom_8x8.fill(0xFF);
  rom_8x16.fill(0xFF);
  file_8x8.fill(0xFF);
  // One call fills all 16 entries, so the colour step of the mode no longer matters: 8-row and
  // 16-row glyphs come out in the same colour.
  text::SetGlyphColors(unit, 159);
  for (const uint8_t mode : {1, 2, 3}) {
    std::fill(buffer.begin(), buffer.end(), 0);
    text::DrawGlyph(unit, 8, 16, 'W', mode, Target());
    const int rows = mode == 2 ? 16 : 8;
    Pixels expected;
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < 8; ++i) expected[Offset(8 + i, 16 + j)] = 159;
    }
    EXPECT_EQ(Written(), expected) << "mode " << int{mode};
  }
}

TEST_F(TextFixture, DrawTextAdvancesEightPixelsACharacterAndOneLineDown) {
  struct Case {
    uint8_t mode;
    std::string text;
    std::vector<int> glyph_columns;  // where each glyph's single pixel lands on row 20
    // Only a known mode with non-empty text moves the cursor. Mode 4 is known but has no table, so
    // it draws nothing and still goes from 20 to 36; modes 0, 5 and 255 and the empty string
    // return early and leave 20.
    int16_t cursor_y_after;
  } const cases[] = {
      {1, "AA", {10, 18}, 28}, {2, "AA", {10, 18}, 36}, {3, "AA", {10, 18}, 28}, {3, "AAA", {10, 18, 26}, 28},
      {4, "AA", {}, 36},       {3, "", {}, 20},         {0, "AA", {}, 20},       {5, "AA", {}, 20},
      {255, "A", {}, 20},
  };
  // A single top-left pixel marks where each character cell begins, so the second 'A' of a line
  // started at x = 10 must show at 18.
  for (const uint8_t mode : {1, 2, 3}) SetGlyphRow(mode, 'A', 0, 0x80);
  for (const Case& c : cases) {
    std::fill(buffer.begin(), buffer.end(), 0);
    text::SetTextCursor(unit, 10, 20);
    text::DrawText(unit, c.text, c.mode, Target());
    Pixels expected;
    for (const int x : c.glyph_columns) expected[Offset(x, 20)] = 15;
    EXPECT_EQ(Written(), expected) << "mode " << int{c.mode} << " \"" << c.text << "\"";
    EXPECT_EQ(unit.text_cursor, (text::TextCursor{10, c.cursor_y_after})) << "mode " << int{c.mode};
  }
}

TEST_F(TextFixture, ConsecutiveLinesStackAtTheSameLeftEdge) {
  SetGlyphRow(3, 'A', 0, 0x80);
  text::SetTextCursor(unit, 10, 20);
  text::DrawText(unit, "A", 3, Target());
  // No cursor call comes between the two lines: the first one moved y from 20 to 28 and left x at
  // 10.
  text::DrawText(unit, "A", 3, Target());
  EXPECT_EQ(Written(), (Pixels{{Offset(10, 20), 15}, {Offset(10, 28), 15}}));
  EXPECT_EQ(unit.text_cursor, (text::TextCursor{10, 36}));
}

TEST_F(TextFixture, PixelsOutsideTheRowsOrTheSurfaceAreDroppedAndColumnsRunOn) {
  SetGlyphRow(3, 'r', 0, 0xFF);  // 'r': a full top row
  for (int j = 0; j < 8; ++j) SetGlyphRow(3, 'c', j, 0x80);  // 'c': a full left column
  struct Case {
    const char* name;
    uint8_t code;
    int16_t x, y;
    // Offsets are the row start plus x, cut to 16 bits. At (316, 10) the fifth pixel is 3200 + 320
    // = 3520, the start of row 11. At (-1, 0) the first is 65535, past the surface, and is
    // dropped, while on row 1 it is 320 - 1 = 319. Rows are checked before that: at y = -3 glyph
    // rows 0 to 2 are skipped and rows 3 to 7 land on 0 to 4.
    std::vector<int> offsets;
  } const cases[] = {
      {"columns 4..7 at the start of the next row", 'r', 316, 10,
       {Offset(316, 10), Offset(317, 10), Offset(318, 10), Offset(319, 10), Offset(0, 11), Offset(1, 11),
        Offset(2, 11), Offset(3, 11)}},
      {"x = -1 on row 0 wraps to 65535", 'r', -1, 0, {0, 1, 2, 3, 4, 5, 6}},
      {"x = -1 on row 1 is the end of row 0", 'r', -1, 1, {319, 320, 321, 322, 323, 324, 325, 326}},
      {"offset 64000 and beyond", 'r', 317, 199, {Offset(317, 199), Offset(318, 199), Offset(319, 199)}},
      {"rows above 0", 'c', 5, -3, {Offset(5, 0), Offset(5, 1), Offset(5, 2), Offset(5, 3), Offset(5, 4)}},
      {"rows below 199", 'c', 5, 197, {Offset(5, 197), Offset(5, 198), Offset(5, 199)}},
  };
  for (const Case& c : cases) {
    std::fill(buffer.begin(), buffer.end(), 0);
    // With no style set, DrawGlyph takes the plain path, which does its own row check and
    // wrapping. PlotTextPixel holds the same rules for styled glyphs, so a change to one has to be
    // matched in the other.
    text::DrawGlyph(unit, c.x, c.y, c.code, 3, Target());
    Pixels expected;
    for (const int offset : c.offsets) expected[offset] = 15;
    EXPECT_EQ(Written(), expected) << c.name;
  }
}

TEST_F(TextFixture, SlantShiftsTheTopRowsRightAndBoldDoublesEveryPixel) {
  for (int j = 0; j < 8; ++j) SetGlyphRow(3, 'l', j, 0x80);
  for (int j = 0; j < 16; ++j) SetGlyphRow(2, 'l', j, 0x80);
  // The shift of row j is (rows - 1 - j) / 2, rounded down. With 8 rows, row 0 gives 7 / 2 = 3 and
  // row 6 gives 1 / 2 = 0; with 16 rows, row 0 gives 15 / 2 = 7.
  const std::vector<int> shifts_8{3, 3, 2, 2, 1, 1, 0, 0};
  const std::vector<int> shifts_16{7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0};
  struct Case {
    uint8_t mode;
    // Slant is on for any non-zero value and its size has no effect, so 9 must draw the same as 1.
    // Bold is on only when it is exactly 1.
    uint8_t slant, bold;
    const std::vector<int>& shifts;
  } const cases[] = {
      {3, 1, 0, shifts_8}, {3, 1, 1, shifts_8}, {3, 9, 0, shifts_8}, {2, 1, 0, shifts_16}, {2, 1, 1, shifts_16},
  };
  for (const Case& c : cases) {
    std::fill(buffer.begin(), buffer.end(), 0);
    unit.glyph_slant = c.slant;
    unit.glyph_bold = c.bold;
    text::DrawGlyph(unit, 50, 60, 'l', c.mode, Target());
    Pixels expected;
    for (std::size_t j = 0; j < c.shifts.size(); ++j) {
      const int y = 60 + static_cast<int>(j);
      expected[Offset(50 + c.shifts[j], y)] = 15;
      if (c.bold == 1) expected[Offset(51 + c.shifts[j], y)] = 15;
    }
    EXPECT_EQ(Written(), expected) << "mode " << int{c.mode} << " slant " << int{c.slant} << " bold " << int{c.bold};
  }
}

TEST_F(TextFixture, BoldWithoutSlantDoublesToTheRight) {
  SetGlyphRow(3, 'b', 2, 0x81);
  unit.glyph_bold = 1;
  text::DrawGlyph(unit, 50, 60, 'b', 3, Target());
  // Columns 0 and 7 each get a twin, so the glyph reaches x = 58, one column past its 8-pixel
  // cell.
  EXPECT_EQ(Written(), (Pixels{{Offset(50, 62), 15}, {Offset(51, 62), 15}, {Offset(57, 62), 15}, {Offset(58, 62), 15}}));
}

TEST_F(TextFixture, UnderlineAndStrikeAreEightPixelLinesInTheirRowColours) {
  NumberGlyphColors();
  unit.glyph_underline = 1;
  unit.glyph_strike = 1;
  // A line's colour entry is its own row number, not the doubled one that glyph rows use in 8-row
  // fonts. The underline on row 7 is therefore 107, where a glyph pixel on that row would be 114.
  struct Case {
    uint8_t mode;
    int underline_row;
    uint8_t underline_colour;
    int strike_row;
    uint8_t strike_colour;
  } const cases[] = {{1, 7, 107, 4, 104}, {2, 15, 115, 7, 107}, {3, 7, 107, 4, 104}};
  for (const Case& c : cases) {
    std::fill(buffer.begin(), buffer.end(), 0);
    // The lines are drawn once per column whatever the glyph's bits are, so a blank glyph shows
    // them alone.
    text::DrawGlyph(unit, 100, 50, ' ', c.mode, Target());  // an empty glyph
    Pixels expected;
    for (int i = 0; i < 8; ++i) {
      expected[Offset(100 + i, 50 + c.underline_row)] = c.underline_colour;
      expected[Offset(100 + i, 50 + c.strike_row)] = c.strike_colour;
    }
    EXPECT_EQ(Written(), expected) << "mode " << int{c.mode};
  }
}

TEST_F(TextFixture, LinesAreDrawnOverTheirColumnAndABoldTwinSticksOut) {
  NumberGlyphColors();
  SetGlyphRow(3, '#', 4, 0xFF);
  SetGlyphRow(3, '#', 7, 0xFF);
  unit.glyph_underline = 1;
  unit.glyph_strike = 1;
  unit.glyph_bold = 1;
  // DrawGlyph finishes a column, twins included, before it draws the lines over that column. The
  // twin of column 0 lands in column 1 and is then covered by column 1's line. Only the twins of
  // column 7, at x = 108, have no later column to cover them. Walking rows before columns would
  // change this picture.
  text::DrawGlyph(unit, 100, 50, '#', 3, Target());
  Pixels expected;
  for (int i = 0; i < 8; ++i) {
    expected[Offset(100 + i, 54)] = 104;  // strike over glyph row 4 (colour 108)
    expected[Offset(100 + i, 57)] = 107;  // underline over glyph row 7 (colour 114)
  }
  expected[Offset(108, 54)] = 108;
  expected[Offset(108, 57)] = 114;
  EXPECT_EQ(Written(), expected);
}

TEST_F(TextFixture, AFontSlotWithoutATableDrawsNothing) {
  // Underline is on to show that a missing table ends DrawGlyph before the style lines too, not
  // just before the glyph's pixels.
  unit.glyph_underline = 1;
  unit.file_font_8x8 = nullptr;
  text::SetTextCursor(unit, 0, 0);
  text::DrawText(unit, "AB", 3, Target());
  text::DrawText(unit, "AB", 4, Target());
  EXPECT_TRUE(Written().empty());
  // Both lines still advance the cursor: 8 rows for mode 3 and 16 for mode 4 make 24.
  EXPECT_EQ(unit.text_cursor, (text::TextCursor{0, 24}));
}

struct FileFontFixture : ::testing::Test {
  // Leaves a freed, dirty block of the font's size behind, so a reused block
  // shows whether the loader clears it.
  FileFontFixture() {
    uint8_t* dirty = platform::HeapAllocate(heap, text::kFileFontBytes);
    std::fill_n(dirty, text::kFileFontBytes, uint8_t{0xAA});
    platform::HeapRelease(heap, dirty, text::kFileFontBytes);
  }
  // Copies 2048 bytes straight from the heap block, so it may be called only between LoadFileFont
  // and ReleaseFileFont; outside that the pointer is null.
  std::vector<uint8_t> Table() const { return {unit.file_font_8x8, unit.file_font_8x8 + text::kFileFontBytes}; }

  // Building this member makes the new directory the current one, so plain names such as
  // "font.fnt" are created and looked up there.
  test_support::ScratchDirectory directory;
  platform::HeadlessPc pc;
  platform::Heap heap;
  text::TextUnit unit;
};

std::vector<uint8_t> FontBytes(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  // Neighbouring bytes differ by 7, wrapping at 256: byte 36 is 253 and byte 37 is 4. Data read
  // into a slightly wrong place therefore does not match.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

TEST_F(FileFontFixture, LoadReadsTheFileAndClearsWhatItDidNotRead) {
  struct Case {
    const char* name;
    long file_bytes;  // -1: no file
    bool loaded;
  } const cases[] = {
      {"whole font", 2048, true}, {"longer file", 3000, true}, {"short file", 1000, false},
      {"empty file", 0, false},   {"missing file", -1, false},
  };
  for (const Case& c : cases) {
    // The file of the previous case has to go, or the missing-file case would find the empty one
    // left before it.
    std::filesystem::remove("font.fnt");
    const std::vector<uint8_t> file = FontBytes(c.file_bytes < 0 ? 0 : static_cast<std::size_t>(c.file_bytes));
    if (c.file_bytes >= 0) test_support::WriteFile("font.fnt", file);

    EXPECT_EQ(text::LoadFileFont(unit, heap, "font.fnt"), c.loaded) << c.name;
    ASSERT_NE(unit.file_font_8x8, nullptr) << c.name;
    // The block is held after a failed load as well, so ReleaseFileFont is due whatever
    // LoadFileFont returned.
    EXPECT_EQ(heap.used_bytes, text::kFileFontBytes) << c.name;
    std::vector<uint8_t> expected(text::kFileFontBytes, 0);
    // Of the 3000-byte file only the first 2048 bytes count. The 1000-byte file leaves 1048 zeros,
    // where a block that was not cleared could still show 0xAA.
    std::copy_n(file.begin(), std::min(file.size(), expected.size()), expected.begin());
    EXPECT_EQ(Table(), expected) << c.name;

    text::ReleaseFileFont(unit, heap);
    EXPECT_EQ(unit.file_font_8x8, nullptr) << c.name;
    EXPECT_EQ(heap.used_bytes, 0u) << c.name;
  }
}

// The font's name is matched without regard to case, as the module's and
// SOUND.CFG's are: any spelling of the file is read, the exact one first,
// and neither a directory of that name nor a longer name counts.
TEST_F(FileFontFixture, TheFontIsFoundWhateverTheCaseOfItsName) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // each holds the font; the directories hold nothing
    std::vector<const char*> directories;
    bool loaded;
  };
  const Case cases[] = {
      {"upper case", {"VEXILUNE.FNT"}, {}, true},
      {"mixed case", {"Vexilune.Fnt"}, {}, true},
      {"a directory in upper case beside the file", {"vexilune.FNT"}, {"VEXILUNE.FNT"}, true},
      {"only a directory", {}, {"VEXILUNE.FNT"}, false},
      {"a longer name", {"vexilune.fnt.bak"}, {}, false},
  };
  for (const Case& c : cases) {
    // Each case gets an empty directory inside the loop, so no spelling from an earlier case can
    // match. Its destructor goes back to the fixture's directory.
    test_support::ScratchDirectory scratch;
    for (const char* file : c.files) test_support::WriteFile(file, FontBytes(text::kFileFontBytes));
    for (const char* folder : c.directories) std::filesystem::create_directory(folder);
    EXPECT_EQ(text::LoadFileFont(unit, heap, "vexilune.fnt"), c.loaded) << c.name;
    EXPECT_EQ(Table(), c.loaded ? FontBytes(text::kFileFontBytes) : std::vector<uint8_t>(text::kFileFontBytes, 0))
        << c.name;
    text::ReleaseFileFont(unit, heap);
  }
  // Of two spellings the exact one; a path's folder is kept.
  test_support::ScratchDirectory scratch;
  std::filesystem::create_directory("fonts");
  // The other spelling holds only ones, so the table tells which of the two files was read.
  test_support::WriteFile("fonts/VEXILUNE.FNT", std::vector<uint8_t>(text::kFileFontBytes, 1));
  test_support::WriteFile("fonts/vexilune.fnt", FontBytes(text::kFileFontBytes));
  EXPECT_TRUE(text::LoadFileFont(unit, heap, "fonts/vexilune.fnt"));
  EXPECT_EQ(Table(), FontBytes(text::kFileFontBytes));
  text::ReleaseFileFont(unit, heap);
}

// A FIFO in the font's place is a file that cannot be opened, not a wait
// for a writer that never comes: the show goes on with the blank font.
TEST_F(FileFontFixture, AFifoIsAFontFileThatCannotBeOpened) {
  // This is an ASSERT because without the FIFO the file would simply be missing. That also gives
  // false and a blank table, and the test would pass without trying a FIFO.
  ASSERT_EQ(mkfifo("font.fnt", 0600), 0);
  EXPECT_FALSE(text::LoadFileFont(unit, heap, "font.fnt"));
  EXPECT_EQ(Table(), std::vector<uint8_t>(text::kFileFontBytes, 0));
  text::ReleaseFileFont(unit, heap);
}

TEST_F(FileFontFixture, ALoadedFontDrawsInModeThree) {
  std::vector<uint8_t> file(text::kFileFontBytes, 0);
  // Code 0x84 is drawn at x = 0 with columns 0 and 7 on its row 0, which is y = 100. Code 0xEF
  // follows at x = 8 with columns 3 and 4 on its row 3, giving x = 11 and 12 at y = 103.
  file[0x84 * 8 + 0] = 0x81;
  file[0xEF * 8 + 3] = 0x18;
  test_support::WriteFile("font.fnt", file);
  ASSERT_TRUE(text::LoadFileFont(unit, heap, "font.fnt"));
  // TextInit runs after the load on purpose of the check: it resets cursor and styles but must
  // leave the loaded font's pointer alone, or mode 3 would draw nothing.
  text::TextInit(unit, pc);
  std::vector<uint8_t> buffer(video::kSurfaceBytes, 0);
  text::SetTextCursor(unit, 0, 100);
  text::DrawText(unit, "\x84\xEF", 3, video::Surface(buffer.data(), video::kSurfaceBytes));
  for (const int x : {0, 7, 11, 12}) EXPECT_EQ(buffer[Offset(x, x < 8 ? 100 : 103)], 15) << x;
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 15), 4);
  text::ReleaseFileFont(unit, heap);
}

TEST_F(FileFontFixture, TheBlockIsTakenBeforeTheFileIsOpened) {
  // One byte too few for the font block. The file does not exist either, so opening it first would
  // return false and reach ADD_FAILURE instead of ending in the heap overflow exit.
  heap.capacity_bytes = text::kFileFontBytes - 1;
  try {
    text::LoadFileFont(unit, heap, "no-such-font.fnt");
    ADD_FAILURE() << "the heap should have run out";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, platform::kHeapOverflow);
  }
}

}  // namespace

// The window picture: 4:3 letterbox geometry, nearest-neighbour scaling with
// black bars, and the text-mode rasteriser with its cursor.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/core/charset.h"
#include "platform/core/text_raster.h"
#include "platform/sdl/scaler.h"

namespace {

using platform::PixelRect;

// Sizes round to the nearest pixel. A 1001x500 window is limited by its height: 500 * 4 / 3 =
// 666.7 gives a width of 667, and the left bar is (1001 - 667) / 2 = 167. At 961x720 the odd pixel
// goes to the right bar, so x stays 0.
TEST(Letterbox, PictureIsTheLargestCentred4By3Rectangle) {
  struct Case {
    int width, height;
    PixelRect expected;
  } const cases[] = {
      {960, 720, {0, 0, 960, 720}},      {640, 480, {0, 0, 640, 480}},
      {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}},
      {800, 1000, {0, 200, 800, 600}},   {961, 720, {0, 0, 960, 720}},
      {1001, 500, {167, 0, 667, 500}},   {1, 1, {0, 0, 1, 1}},
      {0, 720, {}},                      {960, 0, {}},
  };
  for (const auto& c : cases) {
    const PixelRect rect = platform::LetterboxRect(c.width, c.height);
    EXPECT_EQ(rect, c.expected) << c.width << "x" << c.height;
    // A window with no area has an empty picture, on which the centring checks below would fail:
    // 960x0 would compare 960 pixels on the right with 0 on the left.
    if (rect.width == 0) continue;
    EXPECT_LE(rect.x + rect.width, c.width);
    EXPECT_LE(rect.y + rect.height, c.height);
    // Centred: the two bars differ by at most one pixel.
    EXPECT_LE(std::abs((c.width - rect.x - rect.width) - rect.x), 1);
    EXPECT_LE(std::abs((c.height - rect.y - rect.height) - rect.y), 1);
  }
}

// A 320×200 source whose pixel is its row (for rows) or column (for columns)
// number, painted into a window and read back.
struct Painted {
  int width, height;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Painted PaintRowNumbers(int window_width, int window_height, bool by_column) {
  std::vector<uint32_t> source(320 * 200);
  for (int y = 0; y < 200; ++y) {
    // Columns 256 to 319 repeat the values of columns 0 to 63, while row numbers stay below 200
    // and are unique.
    for (int x = 0; x < 320; ++x) source[y * 320 + x] = 0x1000u + static_cast<uint32_t>(by_column ? x % 256 : y);
  }
  // 0xDEAD is neither a source value (0x1000 to 0x10FF) nor the bar colour 0xB1AC, so a pixel that
  // ScaleFrame leaves unpainted fails any check that reads it.
  Painted painted{window_width, window_height, std::vector<uint32_t>(window_width * window_height, 0xDEADu)};
  const platform::ScaleMap map = platform::BuildScaleMap(320, 200, window_width, window_height);
  platform::ScaleFrame(source, map, 0xB1ACu, {painted.pixels.data(), window_width});
  return painted;
}

// Sharp scaling's first step: the largest whole multiple that fits the
// picture both ways, never less than one.
TEST(Letterbox, WholeMultipleIsTheLargestThatFitsBothWays) {
  struct Case {
    int source_width, source_height, window_width, window_height, multiple;
  } const cases[] = {
      {320, 200, 960, 720, 3},  {320, 200, 1280, 960, 4},  {320, 200, 1920, 1080, 4}, {640, 400, 960, 720, 1},
      {640, 400, 1280, 960, 2}, {640, 400, 2560, 1600, 3}, {320, 200, 200, 150, 1},   {320, 200, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // The multiple is measured against the letterboxed picture, not the window. A 2560x1600 window
    // holds 640x400 four times both ways, but its picture is only 2133 wide, and 2133 / 640 limits
    // the multiple to 3. For 200x150 and 0x0 the division gives zero, which must be raised to 1.
    const PixelRect picture = platform::LetterboxRect(c.window_width, c.window_height);
    EXPECT_EQ(platform::WholeMultiple(c.source_width, c.source_height, picture), c.multiple)
        << c.source_width << "x" << c.source_height << " in " << c.window_width << "x" << c.window_height;
  }
}

TEST(Scaler, EverySourceRowShowsInOrderWithEvenHeights) {
  const Painted painted = PaintRowNumbers(960, 720, false);
  std::array<int, 200> height{};
  uint32_t previous = 0x1000u;
  for (int y = 0; y < 720; ++y) {
    const uint32_t value = painted.At(0, y);
    ASSERT_GE(value, previous) << y;
    // This has to stop the test, because a value beyond the 200 source rows would index past the
    // end of height below.
    ASSERT_LT(value, 0x1000u + 200) << y;
    EXPECT_EQ(painted.At(959, y), value) << "row " << y << " is one source row across";
    ++height[value - 0x1000u];
    previous = value;
  }
  // 720 / 200 = 3.6: each source row is 3 or 4 window rows tall.
  for (int row = 0; row < 200; ++row) {
    EXPECT_GE(height[row], 3) << row;
    EXPECT_LE(height[row], 4) << row;
  }
}

TEST(Scaler, ColumnsAreEvenAndBarsAreBlackAndFullyPainted) {
  // 1280×1024 leaves a 32-row bar above and below a 1280×960 picture.
  const Painted painted = PaintRowNumbers(1280, 1024, true);
  for (int x = 0; x < 1280; ++x) {
    EXPECT_EQ(painted.At(x, 0), 0xB1ACu);
    EXPECT_EQ(painted.At(x, 31), 0xB1ACu);
    EXPECT_EQ(painted.At(x, 992), 0xB1ACu);
    EXPECT_EQ(painted.At(x, 1023), 0xB1ACu);
    // Four window columns per source column.
    EXPECT_EQ(painted.At(x, 32), 0x1000u + static_cast<uint32_t>((x / 4) % 256)) << x;
    EXPECT_EQ(painted.At(x, 991), painted.At(x, 32)) << x;
  }
  // A wide window: bars left and right.
  const Painted wide = PaintRowNumbers(1000, 600, true);
  // The picture is 800x600 at x = 100, so it covers columns 100 to 899. The last of them shows
  // source column 319, whose stored value wraps to 63.
  for (int y = 0; y < 600; ++y) {
    EXPECT_EQ(wide.At(0, y), 0xB1ACu);
    EXPECT_EQ(wide.At(99, y), 0xB1ACu);
    EXPECT_EQ(wide.At(100, y), 0x1000u);
    EXPECT_EQ(wide.At(899, y), 0x1000u + (319 % 256));
    EXPECT_EQ(wide.At(900, y), 0xB1ACu);
  }
}

TEST(Scaler, DacLevelsExpandToFullRange) {
  for (int level = 0; level < 64; ++level) {
    const int expanded = platform::Expand6To8(static_cast<uint8_t>(level));
    // The exact value never falls halfway between two integers, so this tolerance admits only the
    // nearest one: level 32 gives 129.52, and only 130 passes.
    EXPECT_NEAR(expanded, level * 255.0 / 63.0, 0.5) << level;
  }
  EXPECT_EQ(platform::Expand6To8(63), 255);
  EXPECT_EQ(platform::Expand6To8(0), 0);
}

struct TextRaster {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(platform::kTextPixelWidth * platform::kTextPixelHeight, 99);
  void Draw(const platform::TextScreen& screen, bool cursor_on) {
    platform::RasteriseText(screen, platform::CharSet8x16(), cursor_on,
                            std::span<uint8_t, platform::kTextPixelWidth * platform::kTextPixelHeight>(pixels));
  }
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * platform::kTextPixelWidth + x)]; }
  // Colours in the cell's 8×16 box.
  std::vector<uint8_t> CellColours(int column, int row) const {
    std::vector<uint8_t> colours;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) colours.push_back(At(column * 8 + x, row * 16 + y));
    }
    return colours;
  }
};

TEST(TextRaster, GlyphsUseForegroundAndBackgroundOfTheAttribute) {
  platform::TextScreen screen;
  // Column 80, row 25 lies just past the screen, so the cursor is on but cannot underline a cell
  // checked here.
  screen.SetCursor(80, 25);
  screen.PutCell(3, 2, 0xDB, 0x1E);  // full block, yellow on blue
  screen.PutCell(4, 2, ' ', 0x9C);   // blank, bright red on blue with the blink bit
  TextRaster raster;
  raster.Draw(screen, true);
  const auto block = platform::CharSet8x16().subspan(0xDB * 16, 16);
  const auto colours = raster.CellColours(3, 2);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      // A glyph row is one byte with its leftmost pixel in the top bit. Taking the expected shape
      // from the font itself avoids assuming that the block fills its cell.
      const bool set = (block[y] & (0x80 >> x)) != 0;
      EXPECT_EQ(colours[y * 8 + x], set ? 0x0E : 0x01) << x << "," << y;
    }
  }
  // The high nibble of 0x9C is 9; without its top bit the background is 1.
  for (uint8_t colour : raster.CellColours(4, 2)) EXPECT_EQ(colour, 0x01) << "blink bit shows steady";
  for (uint8_t colour : raster.CellColours(0, 0)) EXPECT_EQ(colour, 0) << "a blank console cell is black";
}

TEST(TextRaster, CursorIsAnUnderlineInTheCellsForegroundOnlyWhenOnAndOnScreen) {
  platform::TextScreen screen;
  screen.PutCell(10, 5, ' ', 0x0A);
  screen.SetCursor(10, 5);
  TextRaster raster;
  raster.Draw(screen, true);
  const auto colours = raster.CellColours(10, 5);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(colours[y * 8 + x], y >= 14 ? 0x0A : 0) << x << "," << y;
  }
  // The same buffer is drawn again, so the underline left by the first draw must be erased.
  raster.Draw(screen, false);
  for (uint8_t colour : raster.CellColours(10, 5)) EXPECT_EQ(colour, 0) << "blink phase off";
  // One row below the screen, one column right of it and one column left of it.
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 25}, {80, 0}, {-1, 3}}) {
    screen.SetCursor(column, row);
    raster.Draw(screen, true);
    for (uint8_t pixel : raster.pixels) ASSERT_NE(pixel, 0x0A) << column << "," << row;
  }
}

}  // namespace

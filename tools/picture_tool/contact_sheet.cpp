// Lays the pictures out three to a row at 2× with the 4:3 stretch; the palette picture is shown as
// its 256 swatches, the font as its 256 glyphs in white.
#include "tools/picture_tool/contact_sheet.h"

#include <fstream>
#include <iterator>

namespace picture_tool {
namespace {

// Composes RGB images by visiting every output pixel and working back to the source pixel, swatch
// or glyph bit it shows, so scaling leaves no holes. The sheet is sized first, filled with the
// backdrop, then overlaid with cells and an optional font strip. Put does not clip, so sizes and
// offsets must agree with what the Place functions draw.
constexpr int kScale = 2;
constexpr int kCellWidth = kWidth * kScale;             // 640
// Multiplying before dividing matters in integers: 400 * 6 / 5 is 480, whereas 6 / 5 alone would
// be 1.
constexpr int kCellHeight = kHeight * kScale * 6 / 5;   // 480
constexpr int kGap = 16;
constexpr Rgb8 kBackdrop{24, 24, 32};
constexpr Rgb8 kTransparentShade{6, 6, 14};

void Put(RgbImage& image, int x, int y, Rgb8 c) {
  uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
  p[0] = c.red;
  p[1] = c.green;
  p[2] = c.blue;
}

// Source row of output row oy for a 200-row picture shown `height` rows tall.
int SourceRow(int oy, int height, int rows) { return oy * rows / height; }

void PlaceCanvas(RgbImage& sheet, const Canvas& canvas, int left, int top, int scale) {
  const int height = kHeight * scale * 6 / 5;
  for (int oy = 0; oy < height; ++oy) {
    // Rows repeat unevenly to reach the 1.2 stretch: at scale 2, five source rows fill 3, 2, 3, 2
    // and 2 output rows.
    const int y = SourceRow(oy, height, kHeight);
    for (int ox = 0; ox < kWidth * scale; ++ox) {
      const uint8_t index = canvas.pixels[y * kWidth + ox / scale];
      Put(sheet, left + ox, top + oy, index == kTransparent ? kTransparentShade : canvas.palette[index]);
    }
  }
}

void PlaceSwatches(RgbImage& sheet, const Canvas& canvas, int left, int top) {
  for (int oy = 0; oy < kCellHeight; ++oy) {
    for (int ox = 0; ox < kCellWidth; ++ox) {
      // A 16 by 16 grid of 40 by 30 pixel swatches; ox 100, oy 65 falls in column 2 of row 2,
      // index 34.
      const int index = (oy * 16 / kCellHeight) * 16 + ox * 16 / kCellWidth;
      const bool seam = ox % (kCellWidth / 16) == 0 || oy % (kCellHeight / 16) == 0;
      Put(sheet, left + ox, top + oy, seam ? kBackdrop : canvas.palette[index]);
    }
  }
}

std::vector<uint8_t> ReadFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 256 glyphs of 8 bytes each. Any other length, including a file that could not be opened,
  // yields an empty font, which ContactSheet takes as no font strip.
  if (bytes.size() != 2048) bytes.clear();
  return bytes;
}

// 256 glyphs, 32 a row, each 8×8 shown 3× wide and 3.6× tall.
constexpr int kGlyphScale = 3;
constexpr int kFontHeight = 8 * 8 * kGlyphScale * 6 / 5;

void PlaceFont(RgbImage& sheet, const std::vector<uint8_t>& font, int left, int top) {
  for (int oy = 0; oy < kFontHeight; ++oy) {
    const int y = SourceRow(oy, kFontHeight, 64);
    for (int ox = 0; ox < 32 * 8 * kGlyphScale; ++ox) {
      const int x = ox / kGlyphScale;
      const int glyph = (y / 8) * 32 + x / 8;
      // Each byte is one glyph row, with its highest bit leftmost.
      const bool on = font[glyph * 8 + y % 8] & (0x80 >> (x % 8));
      Put(sheet, left + ox, top + oy, on ? Rgb8{255, 255, 255} : kTransparentShade);
    }
  }
}

}  // namespace

RgbImage ContactSheet(const std::vector<SheetEntry>& entries, const std::string& font_path) {
  const std::vector<uint8_t> font = ReadFont(font_path);
  // Rounds up so that a partly filled last row still gets its height: 9 entries need 3 rows, 10
  // need 4.
  const int rows = int(entries.size() + 2) / 3;
  RgbImage sheet;
  sheet.width = 3 * kCellWidth + 4 * kGap;
  sheet.height = rows * (kCellHeight + kGap) + kGap + (font.empty() ? 0 : kFontHeight + kGap);
  sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, 0);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) Put(sheet, x, y, kBackdrop);
  for (size_t i = 0; i < entries.size(); ++i) {
    const int left = kGap + int(i % 3) * (kCellWidth + kGap);
    const int top = kGap + int(i / 3) * (kCellHeight + kGap);
    if (entries[i].file == "palette.pcx") PlaceSwatches(sheet, entries[i].canvas, left, top);
    else PlaceCanvas(sheet, entries[i].canvas, left, top, kScale);
  }
  if (!font.empty()) PlaceFont(sheet, font, kGap, kGap + rows * (kCellHeight + kGap));
  return sheet;
}

RgbImage PictureView(const Canvas& canvas, int scale) {
  RgbImage view;
  view.width = kWidth * scale;
  view.height = kHeight * scale * 6 / 5;
  view.rgb.assign(size_t(view.width) * view.height * 3, 0);
  PlaceCanvas(view, canvas, 0, 0, scale);
  return view;
}

}  // namespace picture_tool

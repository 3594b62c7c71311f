// The monitor on the adapter's output: each scan-out (the mode, the palette,
// the display memory or the text cells, the cursor's blink) becomes a 32-bit
// picture of the adapter's size, 320×200 in graphics and 640×400 in text,
// with the rows that changed since a front end last took the changes. The
// window, the page and the capture all take their pixels from here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/pc.h"
#include "platform/core/text_raster.h"

namespace platform {

// Where red, green and blue lie in a 32-bit pixel, and the bits every pixel
// carries besides (an opaque alpha).
struct PixelLayout {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  uint32_t opaque = 0;
};
// 0x00RRGGBB: SDL's XRGB8888.
inline constexpr PixelLayout kXrgb8888{16, 8, 0, 0};
// Red, green, blue and alpha bytes in memory order on a little-endian host,
// as a canvas's ImageData holds them.
inline constexpr PixelLayout kRgbaBytes{0, 8, 16, 0xFF000000u};

// Source rows [top, bottom) and columns [left, right).
struct SourceBand {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  bool operator==(const SourceBand&) const = default;
};

// Columns [left, right) of one row that changed.
struct RowSpan {
  int row = 0;
  int left = 0;
  int right = 0;
  bool operator==(const RowSpan&) const = default;
};

// Each window update costs a call and a copy in the display server, so
// changed rows join one band when they are close, and the closest bands
// merge until no more than this many are left.
inline constexpr int kMostBands = 4;
inline constexpr int kJoinedGapRows = 8;
// Changed pixels closer than this on a row make one span.
inline constexpr int kJoinedGapColumns = 8;

// What changed in the picture since the changes were last taken.
struct PictureChanges {
  // The size, the mode or the colours changed (or nothing was taken yet):
  // the whole picture is new, and the spans and bands are empty.
  bool whole = false;
  // The changed spans, top row first, left to right on a row; a row may
  // repeat when several scan-outs passed since the last take.
  std::vector<RowSpan> spans;
  // The same changes as at most kMostBands bands, top to bottom. The
  // monitor leaves them out; a front end that hands bands to a display
  // server makes them with BandsOfSpans when it does.
  std::vector<SourceBand> bands;
  bool None() const { return !whole && spans.empty(); }
};

class Monitor {
 public:
  explicit Monitor(PixelLayout layout = kXrgb8888);

  // Takes the picture the adapter sends now. `cursor_on` is the blink phase
  // of the text cursor (a hidden cursor stays hidden either way). Yields
  // whether the picture changed.
  bool ScanOut(const Pc& pc, bool cursor_on);

  const PixelLayout& Layout() const { return layout_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Width × Height pixels, row after row.
  std::span<const uint32_t> Pixels() const { return {pixels_.data(), static_cast<std::size_t>(width_) * height_}; }

  // The changes since the last call (the whole picture at the first), and
  // forgets them; the bands are left empty. The answer holds until the next
  // call.
  const PictureChanges& TakeChanges();

 private:
  void LoadTextColours();
  void Convert(int row, int left, int right);
  bool TakeIndices(std::span<const uint8_t> indices, int width, int height, bool whole);
  void NoteSpan(int row, int left, int right);

  PixelLayout layout_;
  bool scanned_ = false;
  VideoMode mode_ = VideoMode::Text;
  int width_ = kTextPixelWidth;
  int height_ = kTextPixelHeight;
  std::array<Rgb6, kPaletteEntries> palette_{};
  std::array<uint32_t, kPaletteEntries> colours_{};
  // The colour numbers the picture shows, and the text screen it came from.
  std::vector<uint8_t> indices_ = std::vector<uint8_t>(std::size_t{kTextPixelWidth} * kTextPixelHeight);
  std::vector<uint8_t> text_indices_ = std::vector<uint8_t>(std::size_t{kTextPixelWidth} * kTextPixelHeight);
  TextScreen::Cells cells_{};
  int cursor_column_ = -1;
  int cursor_row_ = -1;
  bool cursor_on_ = false;
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(std::size_t{kTextPixelWidth} * kTextPixelHeight);
  // Changes not yet taken.
  bool whole_ = true;
  std::vector<RowSpan> spans_;
  PictureChanges taken_;
};

// The bands of a list of changed spans (top row first), as PictureChanges
// holds them.
std::vector<SourceBand> BandsOfSpans(std::span<const RowSpan> spans);

// A 32-bit pixel of `layout` unpacked to red, green and blue bytes.
inline void UnpackPixel(uint32_t pixel, const PixelLayout& layout, uint8_t* rgb) {
  rgb[0] = static_cast<uint8_t>(pixel >> layout.red_shift);
  rgb[1] = static_cast<uint8_t>(pixel >> layout.green_shift);
  rgb[2] = static_cast<uint8_t>(pixel >> layout.blue_shift);
}

}  // namespace platform

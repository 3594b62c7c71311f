// The PCX drawer: one pass over the run-length items, writing each pixel at a
// 16-bit destination offset, then the palette block behind the image data.
// Rows clear of the surface's end take a loop without per-pixel checks.
#include "video/pcx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace video {
namespace {

inline constexpr uint8_t kRunFlag = 192;
inline constexpr uint8_t kRunCountMask = 63;
inline constexpr int kLongestRun = 63;
inline constexpr int kPaletteEntriesLoaded = 255;  // entry 255 is never loaded
inline constexpr std::size_t kWordBytes = 8;
inline constexpr uint64_t kByteTops = 0x8080808080808080;
inline constexpr uint64_t kByteOnes = 0x0101010101010101;

// Where the decoder stands: the read position, the 16-bit destination and
// the columns the current row has covered.
struct DecodePosition {
  std::size_t at;
  uint16_t dest;
  uint16_t column;
};

// n pixels of one colour from dest on, each dropped when it lies off the
// surface; the offsets wrap at 16 bits as the segment arithmetic did.
void WriteRun(Surface target, uint16_t dest, uint16_t n, uint8_t colour) {
  if (static_cast<int>(dest) + n <= kSurfaceBytes) {
    std::memset(target.data() + dest, colour, n);
    return;
  }
  for (uint16_t i = 0; i < n; ++i) WriteSurfaceByte(target, static_cast<uint16_t>(dest + i), colour);
}

// One item with every write through the surface limit; false when the data
// ends inside it (a run byte without its value).
bool DecodeItem(std::span<const uint8_t> picture, Surface target, DecodePosition& p) {
  const uint8_t b = picture[p.at];
  if (b >= kRunFlag) {
    if (p.at + 1 >= picture.size()) return false;
    const uint16_t n = b & kRunCountMask;
    const uint8_t v = picture[p.at + 1];
    p.at += 2;
    if (v != kTransparentIndex) WriteRun(target, p.dest, n, v);
    p.dest = static_cast<uint16_t>(p.dest + n);
    p.column = static_cast<uint16_t>(p.column + n);
  } else {
    // A literal is below 192, so it is never the transparent 255.
    ++p.at;
    WriteSurfaceByte(target, p.dest, b);
    p.dest = static_cast<uint16_t>(p.dest + 1);
    p.column = static_cast<uint16_t>(p.column + 1);
  }
  return true;
}

// How many of the eight bytes at `bytes` are literals before the first run
// byte (one whose top two bits are both set); the first must be a literal.
unsigned LeadingLiterals(const uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t word;
    std::memcpy(&word, bytes, kWordBytes);
    const uint64_t run_bytes = word & (word << 1) & kByteTops;
    if (run_bytes == 0) return kWordBytes;
    return static_cast<unsigned>(std::countr_zero(run_bytes)) / 8;
  } else {
    unsigned n = 1;
    while (n < kWordBytes && bytes[n] < kRunFlag) ++n;
    return n;
  }
}

// Small copies and fills with a few overlapping stores instead of a call.
void CopyLiterals(uint8_t* to, const uint8_t* from, unsigned count) {
  if (count == kWordBytes) {
    std::memcpy(to, from, kWordBytes);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

void FillRun(uint8_t* to, uint8_t colour, unsigned n) {
  if (n >= kWordBytes) {
    const uint64_t pattern = colour * kByteOnes;
    for (unsigned i = 0; i + kWordBytes < n; i += kWordBytes) std::memcpy(to + i, &pattern, kWordBytes);
    std::memcpy(to + n - kWordBytes, &pattern, kWordBytes);
  } else if (n >= 4) {
    const auto pattern = static_cast<uint32_t>(colour * 0x01010101u);
    std::memcpy(to, &pattern, 4);
    std::memcpy(to + n - 4, &pattern, 4);
  } else if (n > 0) {
    to[0] = colour;
    to[n / 2] = colour;
    to[n - 1] = colour;
  }
}

// A row whose every possible write (its width plus the longest overshoot)
// lies below the surface limit, without the 16-bit offset wrapping.
bool RowFitsSurface(uint16_t dest, uint16_t width) {
  return width > 0 && static_cast<int>(dest) + width + kLongestRun <= kSurfaceBytes;
}

// The same items as DecodeItem for a row that fits the surface: no write
// needs the limit, and literals go in groups of up to eight. It stops at
// the row's end or where fewer than eight bytes of data are left.
void DecodeRowFast(std::span<const uint8_t> picture, Surface target, uint16_t width, DecodePosition& p) {
  const uint8_t* const bytes = picture.data();
  uint8_t* const surface = target.data();
  const std::size_t size = picture.size();
  std::size_t at = p.at;
  unsigned dest = p.dest;
  unsigned column = p.column;
  while (column < width && at + kWordBytes <= size) {
    const uint8_t b = bytes[at];
    if (b < kRunFlag) {
      const unsigned count = std::min(LeadingLiterals(bytes + at), width - column);
      CopyLiterals(surface + dest, bytes + at, count);
      at += count;
      dest += count;
      column += count;
    } else {
      const unsigned n = b & kRunCountMask;
      const uint8_t v = bytes[at + 1];
      at += 2;
      if (v != kTransparentIndex) FillRun(surface + dest, v, n);
      dest += n;
      column += n;
    }
  }
  p = {at, static_cast<uint16_t>(dest), static_cast<uint16_t>(column)};
}

// A row at most a screen wide, clear of the surface's end by a run and a
// word, is decoded with whole eight-byte stores: a literal group or a run
// of up to eight pixels is one store, and the bytes it writes past the
// item's end are written again by the next item. Where nothing is written
// next (a transparent run, the row's end) the bytes as they were before
// the row are put back from a copy taken at its start. Measured on the
// photograph: a little over half the time of the loop above.
inline constexpr int kSavedRowBytes = kColumns + kLongestRun + static_cast<int>(kWordBytes);

// Sprite rows open with long transparent runs and have little to store,
// so the copy would cost more than it saves: they take the loop above.
bool RowSuitsSpill(std::span<const uint8_t> picture, const DecodePosition& p, uint16_t width) {
  if (width == 0 || width > kColumns || p.at + 1 >= picture.size()) return false;
  if (static_cast<int>(p.dest) + width + kLongestRun + static_cast<int>(kWordBytes) > kSurfaceBytes) return false;
  return picture[p.at] < kRunFlag || picture[p.at + 1] != kTransparentIndex;
}

void DecodeRowSpilling(std::span<const uint8_t> picture, Surface target, uint16_t width, DecodePosition& p) {
  const uint8_t* const bytes = picture.data();
  uint8_t* const row = target.data() + p.dest;
  std::array<uint8_t, kSavedRowBytes> saved;
  std::memcpy(saved.data(), row, static_cast<std::size_t>(width) + kLongestRun + kWordBytes);
  const std::size_t size = picture.size();
  std::size_t at = p.at;
  unsigned column = 0;
  while (column < width && at + kWordBytes <= size) {
    uint64_t word;
    std::memcpy(&word, bytes + at, kWordBytes);
    uint8_t b = bytes[at];
    if (b < kRunFlag) {
      const unsigned literals = LeadingLiterals(bytes + at);
      const unsigned count = std::min(literals, width - column);
      std::memcpy(row + column, &word, kWordBytes);
      at += count;
      column += count;
      // Fewer than eight literals end at a run byte: take that run now,
      // without asking again what kind of item comes next.
      if (count == kWordBytes || column >= width || at + 1 >= size) continue;
      b = bytes[at];
    }
    const unsigned n = b & kRunCountMask;
    const uint8_t v = bytes[at + 1];
    at += 2;
    if (v == kTransparentIndex) {
      std::memcpy(row + column, saved.data() + column, kWordBytes);
    } else {
      const uint64_t pattern = v * kByteOnes;
      std::memcpy(row + column, &pattern, kWordBytes);
      for (unsigned i = kWordBytes; i < n; i += kWordBytes) std::memcpy(row + column + i, &pattern, kWordBytes);
    }
    column += n;
  }
  std::memcpy(row + column, saved.data() + column, kWordBytes);
  p = {at, static_cast<uint16_t>(p.dest + column), static_cast<uint16_t>(column)};
}

// Decodes the image items from offset 128 and yields the offset just past
// the last item read. Rows that fit the surface take the fast loop; the
// rest of a row, and every row at an edge, goes item by item.
std::size_t DecodeImage(int16_t x, int16_t y, std::span<const uint8_t> picture, Surface target) {
  const auto width = static_cast<uint16_t>((picture[8] | (picture[9] << 8)) + 1);
  const int rows = picture[10] + 1;  // only the low byte of Ymax counts
  // 16-bit offset: 320·y + x wraps, so x = -1 on row 0 is 65535.
  DecodePosition p{kPcxHeaderBytes, static_cast<uint16_t>(kColumns * y + x), 0};
  const std::size_t size = picture.size();
  for (int row = 0; row < rows; ++row) {
    bool row_done = false;
    if (RowSuitsSpill(picture, p, width)) {
      DecodeRowSpilling(picture, target, width, p);
      row_done = p.column >= width;
    } else if (RowFitsSurface(p.dest, width)) {
      DecodeRowFast(picture, target, width, p);
      row_done = p.column >= width;
    }
    // The row end is tested only after a whole item: a run that overshoots
    // is written whole and the next row starts that much further right.
    while (!row_done) {
      if (p.at >= size || !DecodeItem(picture, target, p)) return size;
      row_done = p.column >= width;
    }
    p.dest = static_cast<uint16_t>(p.dest + kColumns - width);
    p.column = 0;
  }
  return p.at;
}

// Finds the marker from `from` on and loads the complete entries after it,
// each 8-bit component shifted down to the DAC's six bits.
void LoadPalette(std::span<const uint8_t> picture, std::size_t from, Display& display) {
  const auto end = picture.end();
  auto marker = std::find(picture.begin() + static_cast<std::ptrdiff_t>(from), end, kPcxPaletteMarker);
  if (marker == end) return;
  const std::size_t start = static_cast<std::size_t>(marker - picture.begin()) + 1;
  const std::size_t complete = (picture.size() - start) / 3;
  const int entries = static_cast<int>(std::min<std::size_t>(complete, kPaletteEntriesLoaded));
  for (int i = 0; i < entries; ++i) {
    const uint8_t* rgb = picture.data() + start + 3 * static_cast<std::size_t>(i);
    WritePaletteEntry(display, static_cast<uint8_t>(i), rgb[0] >> 2, rgb[1] >> 2, rgb[2] >> 2);
  }
}

}  // namespace

void DrawPicture(int16_t x, int16_t y, std::span<const uint8_t> picture, Surface target, uint8_t load_palette,
                 Display& display) {
  if (picture.size() < 2 || picture[0] != kPcxManufacturer || picture[1] != kPcxVersion) return;
  // Shorter than its header: no image data and no palette behind it.
  if (picture.size() <= kPcxHeaderBytes) return;
  const std::size_t image_end = DecodeImage(x, y, picture, target);
  if (load_palette != 1) return;
  LoadPalette(picture, image_end, display);
}

}  // namespace video

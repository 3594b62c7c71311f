// The PCX drawer: one pass over the run-length items, writing each pixel at a
// 16-bit destination offset, then the palette block behind the image data.
#include "video/pcx.h"

#include <algorithm>
#include <cstring>

namespace video {
namespace {

inline constexpr uint8_t kRunFlag = 192;
inline constexpr uint8_t kRunCountMask = 63;
inline constexpr int kPaletteEntriesLoaded = 255;  // entry 255 is never loaded

// n pixels of one colour from dest on, each dropped when it lies off the
// surface; the offsets wrap at 16 bits as the segment arithmetic did.
void WriteRun(Surface target, uint16_t dest, uint16_t n, uint8_t colour) {
  if (static_cast<int>(dest) + n <= kSurfaceBytes) {
    std::memset(target.data() + dest, colour, n);
    return;
  }
  for (uint16_t i = 0; i < n; ++i) WriteSurfaceByte(target, static_cast<uint16_t>(dest + i), colour);
}

// Decodes the image items from offset 128 and yields the offset just past
// the last item read.
std::size_t DecodeImage(int16_t x, int16_t y, std::span<const uint8_t> picture, Surface target) {
  const auto width = static_cast<uint16_t>((picture[8] | (picture[9] << 8)) + 1);
  const int rows = picture[10] + 1;  // only the low byte of Ymax counts
  // 16-bit offset: 320·y + x wraps, so x = -1 on row 0 is 65535.
  auto dest = static_cast<uint16_t>(kColumns * y + x);
  uint16_t column = 0;
  int row = 0;
  std::size_t at = kPcxHeaderBytes;
  const std::size_t size = picture.size();
  while (at < size) {
    const uint8_t b = picture[at];
    if (b >= kRunFlag) {
      if (at + 1 >= size) return size;  // a run byte without its value: the data ends here
      const uint16_t n = b & kRunCountMask;
      const uint8_t v = picture[at + 1];
      at += 2;
      if (v != kTransparentIndex) WriteRun(target, dest, n, v);
      dest = static_cast<uint16_t>(dest + n);
      column = static_cast<uint16_t>(column + n);
    } else {
      ++at;
      if (b != kTransparentIndex) WriteSurfaceByte(target, dest, b);
      dest = static_cast<uint16_t>(dest + 1);
      column = static_cast<uint16_t>(column + 1);
    }
    // The row end is tested only after a whole item: a run that overshoots
    // is written whole and the next row starts that much further right.
    if (column < width) continue;
    dest = static_cast<uint16_t>(dest + kColumns - width);
    column = 0;
    if (++row == rows) break;
  }
  return at;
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

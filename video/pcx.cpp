// The PCX drawer: the built-in pictures are placed from their decoded form
// where that is the same as decoding them; everything else is decoded item
// by item, each pixel at a 16-bit destination offset. Then the palette.
#include "video/pcx.h"

#include <algorithm>
#include <cstring>

#include "video/pcx_items.h"
#include "video/picture_cache.h"

namespace video {
namespace {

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

// Writes the items at their 16-bit offsets from the picture's corner.
struct SurfaceWriter {
  Surface target;
  uint16_t origin;

  uint16_t Dest(int64_t at) const { return static_cast<uint16_t>(origin + at); }
  void Fill(int64_t at, uint16_t n, uint8_t colour) { WriteRun(target, Dest(at), n, colour); }
  void Put(int64_t at, uint8_t colour) { WriteSurfaceByte(target, Dest(at), colour); }
};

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
  const std::optional<PcxImage> image = ReadPcxImage(picture);
  if (!image) return;
  // 16-bit offset: 320·y + x wraps, so x = -1 on row 0 is 65535.
  const auto origin = static_cast<uint16_t>(kColumns * y + x);
  std::size_t image_end = 0;
  const DecodedPicture* decoded = BuiltInDecoded(picture);
  if (decoded != nullptr && PlaceDecoded(origin, *decoded, target)) {
    image_end = decoded->image_end;
  } else {
    SurfaceWriter writer{target, origin};
    image_end = WalkPcxItems(picture, *image, writer);
  }
  if (load_palette != 1) return;
  LoadPalette(picture, image_end, display);
}

}  // namespace video

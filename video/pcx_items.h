// The run-length items of a PCX picture, walked once by rule: the drawer
// writes them onto a surface, the picture cache records them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "video/display.h"
#include "video/pcx.h"

namespace video {

inline constexpr uint8_t kPcxRunFlag = 192;
inline constexpr uint8_t kPcxRunCountMask = 63;

struct PcxImage {
  uint16_t width;  // Xmax + 1 in 16 bits: Xmax 65535 gives 0
  int rows;        // only the low byte of Ymax counts
};

// The image size, or nothing for a picture that is not a version 5 ZSoft
// file or holds no byte past its header.
inline std::optional<PcxImage> ReadPcxImage(std::span<const uint8_t> picture) {
  if (picture.size() <= kPcxHeaderBytes) return std::nullopt;
  if (picture[0] != kPcxManufacturer || picture[1] != kPcxVersion) return std::nullopt;
  return PcxImage{static_cast<uint16_t>((picture[8] | (picture[9] << 8)) + 1), picture[10] + 1};
}

// Walks the items from offset 128 and hands every opaque write to `sink`:
// sink.Fill(at, n, colour) for a run, sink.Put(at, colour) for a literal,
// `at` counting linearly from the picture's top-left corner without any
// 16-bit wrap. Yields the offset just past the last item, or the picture's
// size when its bytes end inside the image.
template <typename Sink>
std::size_t WalkPcxItems(std::span<const uint8_t> picture, const PcxImage& image, Sink& sink) {
  const std::size_t size = picture.size();
  std::size_t at = kPcxHeaderBytes;
  int64_t dest = 0;
  for (int row = 0; row < image.rows; ++row) {
    uint16_t column = 0;
    // The row end is tested only after a whole item: a run that overshoots
    // is written whole and the next row starts that much further right.
    do {
      if (at >= size) return size;
      const uint8_t b = picture[at];
      if (b >= kPcxRunFlag) {
        if (at + 1 >= size) return size;
        const uint16_t n = b & kPcxRunCountMask;
        const uint8_t v = picture[at + 1];
        at += 2;
        if (v != kTransparentIndex && n > 0) sink.Fill(dest, n, v);
        dest += n;
        column = static_cast<uint16_t>(column + n);
      } else {
        // A literal is below 192, so it is never the transparent 255.
        ++at;
        sink.Put(dest, b);
        ++dest;
        column = static_cast<uint16_t>(column + 1);
      }
    } while (column < image.width);
    dest += kColumns - image.width;
  }
  return at;
}

}  // namespace video

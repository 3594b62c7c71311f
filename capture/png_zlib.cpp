// The stills where there is no libpng (the Windows and WebAssembly builds):
// one IDAT of zlib-compressed rows, each with filter type none.
#include <zlib.h>

#include <vector>

#include "capture/crc32.h"
#include "capture/media_files.h"

namespace capture {
namespace {

// Builds the complete PNG in memory and hands it to the file in a single fwrite. EncodePng lays
// the rows out raw, compresses them in one go and passes the result to PngChunk. PutBe32 supplies
// the big-endian numbers that PNG requires.
void PutBe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The length counts the data alone, while the CRC starts at `start`, taken after the length, and
// so covers type and data: IHDR has length 13 and a CRC over 17 bytes.
void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(0, std::span<const uint8_t>(out).subspan(start)));
}

}  // namespace

bool EncodePng(std::FILE* file, const platform::RgbImage& image) {
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
  std::vector<uint8_t> raw;
  // One filter byte precedes each row: 640×400 takes (1920 + 1) × 400 = 768400 bytes.
  raw.reserve((row_bytes + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter: none
    const auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(y * row_bytes);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(row_bytes));
  }
  // The worst-case size goes in as the room available; compress2 replaces it with the length
  // produced, and the resize cuts the rest off.
  uLongf packed_bytes = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_bytes);
  if (compress2(packed.data(), &packed_bytes, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  packed.resize(packed_bytes);
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBe32(header, static_cast<uint32_t>(image.width));
  PutBe32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
  PngChunk(png, "IHDR", header);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", {});
  return std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

}  // namespace capture

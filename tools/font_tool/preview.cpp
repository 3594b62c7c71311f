// Renders font previews and writes them as uncompressed PNG files.
#include "tools/font_tool/preview.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace fonts {
namespace {

// Paints glyphs into a picture at one entry per font pixel, enlarges it by whole factors and packs
// the result into a PNG without an image library. WriteGlyphGrid and WriteTextSheet each fill
// their own pixel array, Scale turns that into an Image, and WritePng serialises it through
// StoredZlib and PutChunk. Nothing is kept between calls. The two public functions return false
// when the file cannot be written.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Only the dimensions are checked, so `rgb` must already hold width × height × 3 bytes.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

// Inverting on entry undoes the inversion on exit, so an earlier result passed as `crc` continues
// the sum over further data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 − 1 is all ones and 0 − 0 is zero, so the polynomial is applied exactly when the low bit
    // is set, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone while the CRC covers type and data, hence the joined `body`.
// `type` must have four characters to read.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBig32(out, Crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t pos = 0;
  // Tested at the end so that empty input still yields one final block of length zero.
  do {
    // A stored block's length has 16 bits. 100000 bytes become a block of 65535 with flag 0 and
    // one of 34465 with flag 1.
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    out.push_back(pos + n == raw.size() ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    // The length is repeated inverted as a check: 34465 is written A1 86 5E 79, low byte first.
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes. Reducing at each step keeps both sums within 16 bits, and
  // unlike the block lengths it is stored high byte first.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, (b << 16) | a);
  return out;
}

bool WritePng(const Image& image, const std::string& path) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < image.height; ++y) {
    // Each PNG row opens with its filter type; 0 means the bytes are unfiltered.
    raw.push_back(0);
    const auto row = image.rgb.begin() + static_cast<size_t>(y) * image.width * 3;
    raw.insert(raw.end(), row, row + image.width * 3);
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(image.width));
  PutBig32(header, static_cast<uint32_t>(image.height));
  // Eight bits per channel, RGB, the standard compression and filter methods, no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

// Row 3 of code 65 in a 16-row font is byte 65 × 16 + 3 = 1043. `row` must be below font.rows and
// `column` below 8.
bool GlyphBit(const Font& font, uint8_t code, int column, int row) {
  return (font.bytes[code * font.rows + row] & (0x80 >> column)) != 0;
}

// Scales a 1× picture of palette levels into an RGB image.
Image Scale(const std::vector<std::array<uint8_t, 3>>& pixels, int width, int height, int sx, int sy) {
  Image image{width * sx, height * sy, {}};
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto& c = pixels[static_cast<size_t>(y / sy) * width + x / sx];
      image.Set(x, y, c[0], c[1], c[2]);
    }
  }
  return image;
}

}  // namespace

bool WriteGlyphGrid(const Font& font, int scale, const std::string& path) {
  constexpr int kCell = 10;  // glyph plus a gutter of two
  const int cell_h = font.rows + 2;
  const int width = 16 * kCell, height = 16 * cell_h;
  std::vector<std::array<uint8_t, 3>> pixels(static_cast<size_t>(width) * height, {0, 0, 0});
  for (int code = 0; code < kGlyphCount; ++code) {
    // The low four bits of the code pick the column, the high four the row. With 16 rows, code
    // 0x41 starts at x 11, y 73; the added 1 puts half the gutter on each side.
    const int x0 = (code % 16) * kCell + 1, y0 = (code / 16) * cell_h + 1;
    for (int row = 0; row < font.rows; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        const bool set = GlyphBit(font, static_cast<uint8_t>(code), column, row);
        // Clear pixels turn reddish where the source had no block, which tells a missing glyph
        // from a blank one.
        const std::array<uint8_t, 3> cell = font.drawn[code] ? std::array<uint8_t, 3>{24, 24, 40}
                                                             : std::array<uint8_t, 3>{40, 12, 12};
        pixels[static_cast<size_t>(y0 + row) * width + x0 + column] =
            set ? std::array<uint8_t, 3>{220, 220, 220} : cell;
      }
    }
  }
  return WritePng(Scale(pixels, width, height, scale, scale), path);
}

bool WriteTextSheet(const Font& font, const std::vector<std::string>& lines, SheetLayout layout,
                    const std::string& path) {
  constexpr int kWidth = 320;
  const int line_h = font.rows + layout.gap;
  const int height = static_cast<int>(lines.size()) * line_h + 4;
  std::vector<std::array<uint8_t, 3>> pixels(static_cast<size_t>(kWidth) * height, {0, 0, 8});
  // A fixed seed gives the same stars on every run, so previews of an unchanged font stay
  // identical.
  uint32_t seed = 12345;
  for (int i = 0; i < kWidth * height / 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so the position is taken from bit 8
    // upwards.
    const uint32_t at = (seed >> 8) % static_cast<uint32_t>(kWidth * height);
    // Levels run from 60 to 209, dimmer than the text's 255.
    const uint8_t level = static_cast<uint8_t>(60 + (seed >> 24) % 150);
    pixels[at] = {level, level, level};
  }
  for (size_t n = 0; n < lines.size(); ++n) {
    const int y0 = 4 + static_cast<int>(n) * line_h;
    for (size_t k = 0; k < lines[n].size(); ++k) {
      const auto code = static_cast<uint8_t>(lines[n][k]);
      for (int row = 0; row < font.rows; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
          const int x = 8 + static_cast<int>(k) * kGlyphWidth + column;
          // Text past the right edge is cut: after the margin of 8, (320 − 8) / 8 = 39 characters
          // fit. Clear glyph pixels leave the stars showing.
          if (x < kWidth && GlyphBit(font, code, column, row))
            pixels[static_cast<size_t>(y0 + row) * kWidth + x] = {255, 255, 255};
        }
      }
    }
  }
  // Integer division: a scale of 5 gives exactly 6, so multiples of five keep the ratio.
  const int sy = layout.monitor_aspect ? layout.scale * 6 / 5 : layout.scale;
  return WritePng(Scale(pixels, kWidth, height, layout.scale, sy), path);
}

}  // namespace fonts

// Renders the display state the way the scan-out does, into RGB bytes.
#include "platform/core/frame_image.h"

#include <array>

#include "platform/core/charset.h"
#include "platform/core/text_raster.h"

namespace platform {
namespace {

RgbImage GraphicsImage(const Pc& pc) {
  RgbImage image{kScreenWidth, kScreenHeight, std::vector<uint8_t>(std::size_t{kScreenBytes} * 3)};
  std::array<std::array<uint8_t, 3>, kPaletteEntries> colours{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    const Rgb6 entry = pc.Palette()[i];
    colours[i] = {Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue)};
  }
  uint8_t* out = image.rgb.data();
  for (const uint8_t index : pc.DisplayMemory()) {
    out[0] = colours[index][0];
    out[1] = colours[index][1];
    out[2] = colours[index][2];
    out += 3;
  }
  return image;
}

RgbImage TextImage(const Pc& pc, bool cursor_on) {
  std::vector<uint8_t> indices(std::size_t{kTextPixelWidth} * kTextPixelHeight);
  RasteriseText(pc.Text(), CharSet8x16(), cursor_on,
                std::span<uint8_t, kTextPixelWidth * kTextPixelHeight>(indices.data(), indices.size()));
  RgbImage image{kTextPixelWidth, kTextPixelHeight, std::vector<uint8_t>(indices.size() * 3)};
  uint8_t* out = image.rgb.data();
  for (const uint8_t colour : indices) {
    const Rgb8& rgb = kTextColours[colour & 0x0F];
    out[0] = rgb.red;
    out[1] = rgb.green;
    out[2] = rgb.blue;
    out += 3;
  }
  return image;
}

}  // namespace

RgbImage FrameImage(const Pc& pc, bool cursor_on) {
  return pc.Mode() == VideoMode::Graphics ? GraphicsImage(pc) : TextImage(pc, cursor_on);
}

}  // namespace platform

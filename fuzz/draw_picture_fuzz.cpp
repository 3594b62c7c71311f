// Feeds arbitrary bytes to the picture drawer as a PCX file, with its palette
// load, at a position taken from the header's unused Xmin and Ymin fields and
// at the edge positions the show uses, to shake out reads past the picture or
// writes past the surface.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/core/headless_pc.h"
#include "platform/core/runtime.h"
#include "video/display.h"
#include "video/pcx.h"

namespace {

struct Rig {
  Rig() {
    display.pc = &pc;
    video::BuildRowOffsets(display);
    video::AllocateFrameBuffer(display, heap);
    video::SetGraphicsMode(display);
  }
  platform::HeadlessPc pc;
  platform::Heap heap;
  video::Display display;
};

int16_t Field(std::span<const uint8_t> bytes, std::size_t at) {
  if (bytes.size() < at + 2) return 0;
  return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Rig rig;
  const std::span<const uint8_t> picture(data, size);
  const bool valid = size >= 2 && data[0] == video::kPcxManufacturer && data[1] == video::kPcxVersion;
  const int16_t positions[][2] = {{Field(picture, 4), Field(picture, 6)}, {-1, 0}, {207, 90}, {0, 199}};
  for (const auto& position : positions) {
    video::Surface frame = video::FrameBuffer(rig.display);
    video::ClearSurface(0xAA, frame);
    video::WritePaletteEntry(rig.display, 255, 1, 2, 3);
    video::WritePaletteEntry(rig.display, 0, 4, 5, 6);
    video::DrawPicture(position[0], position[1], picture, frame, 1, rig.display);
    // Entry 255 is never loaded; a picture that is not version 5 changes nothing.
    if (rig.pc.ReadPalette(255) != platform::Rgb6{1, 2, 3}) std::abort();
    if (!valid) {
      if (rig.pc.ReadPalette(0) != platform::Rgb6{4, 5, 6}) std::abort();
      for (uint8_t pixel : frame) {
        if (pixel != 0xAA) std::abort();
      }
    }
  }
  return 0;
}

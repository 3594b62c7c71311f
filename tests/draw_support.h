// Helpers for the drawing tests: a display on a headless PC with its frame
// buffer, and small PCX files (a version 5 header, the items as given, and
// optionally a palette block).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/headless_pc.h"
#include "platform/core/runtime.h"
#include "video/display.h"

namespace test_pcx {

// A headless PC in graphics mode with row offsets and a cleared frame buffer.
struct DisplayRig {
  DisplayRig() {
    display.pc = &pc;
    video::BuildRowOffsets(display);
    video::AllocateFrameBuffer(display, heap);
    video::SetGraphicsMode(display);
    video::ClearSurface(0, video::FrameBuffer(display));
  }
  ~DisplayRig() { video::ReleaseFrameBuffer(display, heap); }
  DisplayRig(const DisplayRig&) = delete;
  DisplayRig& operator=(const DisplayRig&) = delete;

  video::Surface frame() { return video::FrameBuffer(display); }

  platform::HeadlessPc pc;
  platform::Heap heap;
  video::Display display;
};

// Header with Xmax = width - 1 and the 16-bit Ymax as given.
inline std::vector<uint8_t> Header(uint16_t width, uint16_t ymax, uint8_t manufacturer = 10, uint8_t version = 5) {
  std::vector<uint8_t> bytes(128, 0);
  bytes[0] = manufacturer;
  bytes[1] = version;
  bytes[2] = 1;
  bytes[3] = 8;
  const auto xmax = static_cast<uint16_t>(width - 1);
  bytes[8] = static_cast<uint8_t>(xmax & 0xFF);
  bytes[9] = static_cast<uint8_t>(xmax >> 8);
  bytes[10] = static_cast<uint8_t>(ymax & 0xFF);
  bytes[11] = static_cast<uint8_t>(ymax >> 8);
  bytes[65] = 1;
  return bytes;
}

inline std::vector<uint8_t> Picture(uint16_t width, uint16_t ymax, const std::vector<uint8_t>& items) {
  const std::vector<uint8_t> header = Header(width, ymax);
  std::vector<uint8_t> bytes(header.size() + items.size());
  std::copy(header.begin(), header.end(), bytes.begin());
  std::copy(items.begin(), items.end(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size()));
  return bytes;
}

// Appends the marker and 256 entries; entry i is rgb(i).
template <typename Rgb>
void AppendPalette(std::vector<uint8_t>& bytes, Rgb rgb) {
  bytes.push_back(12);
  for (int i = 0; i < 256; ++i) {
    const auto [r, g, b] = rgb(i);
    bytes.push_back(static_cast<uint8_t>(r));
    bytes.push_back(static_cast<uint8_t>(g));
    bytes.push_back(static_cast<uint8_t>(b));
  }
}

}  // namespace test_pcx

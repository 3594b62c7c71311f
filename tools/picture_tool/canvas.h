// A 320×200 indexed canvas filled with the transparent index, and the PCX encoding of it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "assets/demo_palette.h"

namespace picture_tool {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint8_t kTransparent = 255;

struct Rgb8 {
  uint8_t red, green, blue;
};
using Palette8 = std::array<Rgb8, 256>;

struct Canvas {
  std::array<uint8_t, kWidth * kHeight> pixels;
  Palette8 palette;
};

Canvas BlankCanvas();
Palette8 DemoPalette8();

// Bounding box of the opaque pixels, inclusive; all -1 when the canvas is empty.
struct Box {
  int left, top, right, bottom;
};
Box OpaqueBox(const Canvas& canvas);

std::vector<uint8_t> EncodePcx(const Canvas& canvas);

}  // namespace picture_tool

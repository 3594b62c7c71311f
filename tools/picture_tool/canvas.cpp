// Canvas helpers and the PCX writer: version 5, 8 bits, one plane, runs kept inside each line.
#include "tools/picture_tool/canvas.h"

#include <algorithm>

namespace picture_tool {

Canvas BlankCanvas() {
  Canvas canvas;
  canvas.pixels.fill(kTransparent);
  canvas.palette = DemoPalette8();
  return canvas;
}

Palette8 DemoPalette8() {
  Palette8 palette{};
  for (int i = 0; i < 256; ++i) {
    const platform::Rgb6 c = assets::kDemoPalette[i];
    palette[i] = {uint8_t(c.red * 4), uint8_t(c.green * 4), uint8_t(c.blue * 4)};
  }
  return palette;
}

Box OpaqueBox(const Canvas& canvas) {
  Box box{kWidth, kHeight, -1, -1};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (canvas.pixels[y * kWidth + x] == kTransparent) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
             std::max(box.bottom, y)};
    }
  }
  if (box.right < 0) return {-1, -1, -1, -1};
  return box;
}

namespace {

void PutWord(std::vector<uint8_t>& out, int offset, int value) {
  out[offset] = uint8_t(value & 0xFF);
  out[offset + 1] = uint8_t(value >> 8);
}

std::vector<uint8_t> Header() {
  std::vector<uint8_t> header(128, 0);
  header[0] = 10;  // ZSoft
  header[1] = 5;   // version 5: 256-colour palette at the end
  header[2] = 1;   // run-length encoded
  header[3] = 8;   // bits per pixel
  PutWord(header, 8, kWidth - 1);
  PutWord(header, 10, kHeight - 1);
  PutWord(header, 12, kWidth);
  PutWord(header, 14, kHeight);
  header[65] = 1;  // planes
  PutWord(header, 66, kWidth);
  PutWord(header, 68, 1);  // colour palette
  return header;
}

// One line: runs of equal bytes up to 63 long; a lone byte below 192 stands for itself.
void EncodeLine(const uint8_t* line, std::vector<uint8_t>& out) {
  int x = 0;
  while (x < kWidth) {
    const uint8_t value = line[x];
    int run = 1;
    while (x + run < kWidth && run < 63 && line[x + run] == value) ++run;
    if (run == 1 && value < 192) {
      out.push_back(value);
    } else {
      out.push_back(uint8_t(192 + run));
      out.push_back(value);
    }
    x += run;
  }
}

}  // namespace

std::vector<uint8_t> EncodePcx(const Canvas& canvas) {
  std::vector<uint8_t> out = Header();
  for (int y = 0; y < kHeight; ++y) EncodeLine(&canvas.pixels[y * kWidth], out);
  out.push_back(0x0C);
  for (const Rgb8& c : canvas.palette) {
    out.push_back(c.red);
    out.push_back(c.green);
    out.push_back(c.blue);
  }
  return out;
}

}  // namespace picture_tool

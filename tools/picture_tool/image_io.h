// RGB images for the tool: reading the photograph and writing the contact sheet, through libpng;
// RGBA images for the desktop icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture_tool {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3, row-major
};

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4, row-major, straight (not premultiplied) alpha
};

RgbImage ReadPng(const std::string& path);
void WritePng(const std::string& path, const RgbImage& image);
void WritePng(const std::string& path, const RgbaImage& image);

}  // namespace picture_tool

// RGB images for the tool: reading the photograph and writing the contact sheet, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture_tool {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3, row-major
};

RgbImage ReadPng(const std::string& path);
void WritePng(const std::string& path, const RgbImage& image);

}  // namespace picture_tool

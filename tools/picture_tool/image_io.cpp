// PNG reading and writing with libpng's simplified API; the tool only needs 8-bit RGB and RGBA.
#include "tools/picture_tool/image_io.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace picture_tool {

// Moves 8-bit pixels between PNG files and unpadded, row-major vectors. Both WritePng overloads
// share one helper and differ only in pixel format, and libpng failures become std::runtime_error
// with the path and libpng's message.
RgbImage ReadPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    throw std::runtime_error("cannot read " + path + ": " + png.message);
  }
  // Must precede the sizing below, since PNG_IMAGE_SIZE depends on the format: at three bytes a
  // pixel, 320×200 takes 192000.
  png.format = PNG_FORMAT_RGB;
  RgbImage image{int(png.width), int(png.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
  // With no background colour given, libpng blends transparent pixels onto the buffer, whose zeros
  // turn them black.
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot decode " + path + ": " + png.message);
  }
  return image;
}

namespace {

void Write(const std::string& path, int width, int height, png_uint_32 format, const uint8_t* pixels) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width);
  png.height = png_uint_32(height);
  png.format = format;
  // Stride 0 means rows follow each other unpadded; pixels must hold width × height × channels
  // bytes, as no length is passed.
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr)) {
    throw std::runtime_error("cannot write " + path + ": " + png.message);
  }
}

}  // namespace

void WritePng(const std::string& path, const RgbImage& image) {
  Write(path, image.width, image.height, PNG_FORMAT_RGB, image.rgb.data());
}

void WritePng(const std::string& path, const RgbaImage& image) {
  Write(path, image.width, image.height, PNG_FORMAT_RGBA, image.rgba.data());
}

}  // namespace picture_tool

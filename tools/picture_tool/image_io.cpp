// PNG reading and writing with libpng's simplified API; the tool only needs 8-bit RGB.
#include "tools/picture_tool/image_io.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace picture_tool {

// Moves whole images between PNG files and tightly packed RGB buffers, turning libpng failures
// into exceptions that carry its message. Both directions zero the control struct and set its
// version before the first libpng call, which checks them.
RgbImage ReadPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    throw std::runtime_error("cannot read " + path + ": " + png.message);
  }
  png.format = PNG_FORMAT_RGB;
  // The buffer size depends on the format as well as the dimensions, so the format is set first; a
  // 10 by 10 image takes 300 bytes.
  RgbImage image{int(png.width), int(png.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot decode " + path + ": " + png.message);
  }
  return image;
}

void WritePng(const std::string& path, const RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path + ": " + png.message);
  }
}

}  // namespace picture_tool

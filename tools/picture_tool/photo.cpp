// The photograph: a 4:3 crop of the portrait scaled to 320×200 (rows taller than wide, as the
// screen shows them), a soft dark band where the credits are written in white, then quantised
// with libimagequant. Entry 0 is a very dark grey, entry 159 white, and 188 scattered dark pixels
// are left transparent so the cleared frame (index 0) shows through.
#include "tools/picture_tool/photo.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "tools/picture_tool/image_io.h"
#include "tools/picture_tool/shapes.h"

namespace picture_tool {
namespace {

// The crop in the 512×512 source: head and shoulders, 4:3.
constexpr double kCropLeft = 8, kCropTop = 10, kCropWidth = 480, kCropHeight = 360;
constexpr int kTransparentPixels = 188;
constexpr liq_color kDarkGrey{16, 16, 16, 255};
constexpr liq_color kWhite{255, 255, 255, 255};
constexpr int kDarkGreyIndex = 0;
constexpr int kWhiteIndex = 159;

double Bilinear(const RgbImage& image, double x, double y, int channel) {
  x = std::clamp(x, 0.0, image.width - 1.001);
  y = std::clamp(y, 0.0, image.height - 1.001);
  const int x0 = int(x), y0 = int(y);
  const double fx = x - x0, fy = y - y0;
  auto at = [&](int xx, int yy) { return double(image.rgb[(size_t(yy) * image.width + xx) * 3 + channel]); };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// How much of the light is kept behind the credits (row 96, columns 128..200, 8 rows).
double CreditsShade(int x, int y) {
  const double dx = std::max(0.0, std::abs(x - 164.0) - 38.0) / 14.0;
  const double dy = std::max(0.0, std::abs(y - 99.5) - 4.5) / 8.0;
  return 0.36 + 0.64 * SmoothStep(0.0, 1.0, std::hypot(dx, dy));
}

std::vector<uint8_t> ScaledRgba(const RgbImage& source) {
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  constexpr int kSub = 4;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        double sum = 0;
        for (int sy = 0; sy < kSub; ++sy)
          for (int sx = 0; sx < kSub; ++sx)
            sum += Bilinear(source, kCropLeft + (x + (sx + 0.5) / kSub) * kCropWidth / kWidth - 0.5,
                            kCropTop + (y + (sy + 0.5) / kSub) * kCropHeight / kHeight - 0.5, channel);
        rgba[(size_t(y) * kWidth + x) * 4 + channel] =
            uint8_t(std::lround(sum / (kSub * kSub) * CreditsShade(x, y)));
      }
      rgba[(size_t(y) * kWidth + x) * 4 + 3] = 255;
    }
  }
  return rgba;
}

int NearestEntry(const liq_palette* palette, liq_color c) {
  int best = 0, best_distance = 1 << 30;
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color e = palette->entries[i];
    const int d = (e.r - c.r) * (e.r - c.r) + (e.g - c.g) * (e.g - c.g) + (e.b - c.b) * (e.b - c.b);
    if (d < best_distance) best_distance = d, best = int(i);
  }
  return best;
}

// Orders the quantiser's entries by brightness, with the dark grey first and white at 159.
std::vector<int> FileIndexOfEntry(const liq_palette* palette) {
  const int dark = NearestEntry(palette, kDarkGrey), white = NearestEntry(palette, kWhite);
  std::vector<int> order;
  for (int i = 0; i < int(palette->count); ++i)
    if (i != dark && i != white) order.push_back(i);
  auto luma = [&](int i) {
    const liq_color e = palette->entries[i];
    return 3 * e.r + 6 * e.g + e.b;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return luma(a) < luma(b); });
  std::vector<int> file_index(palette->count);
  file_index[dark] = kDarkGreyIndex;
  file_index[white] = kWhiteIndex;
  int next = 1;
  for (int entry : order) {
    if (next == kWhiteIndex) ++next;
    file_index[entry] = next++;
  }
  return file_index;
}

// Scatters the transparent pixels over the darkest parts, where the dark grey behind them is
// no different from the picture.
void PunchTransparentPixels(Canvas& canvas) {
  uint32_t seed = 1999;
  int punched = 0;
  while (punched < kTransparentPixels) {
    seed = seed * 1103515245u + 12345u;
    const int offset = int((seed >> 8) % (kWidth * kHeight));
    const uint8_t index = canvas.pixels[offset];
    if (index == kTransparent) continue;
    const Rgb8 c = canvas.palette[index];
    if (c.red + c.green + c.blue > 90) continue;
    canvas.pixels[offset] = kTransparent;
    ++punched;
  }
}

}  // namespace

Canvas DrawPhoto(const std::string& png_path) {
  const std::vector<uint8_t> rgba = ScaledRgba(ReadPng(png_path));
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, 255);
  liq_set_speed(attr, 1);
  liq_set_min_posterization(attr, 2);  // the DAC keeps six bits of each component
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), kWidth, kHeight, 0);
  liq_image_add_fixed_color(image, kDarkGrey);
  liq_image_add_fixed_color(image, kWhite);
  liq_result* result = nullptr;
  if (liq_image_quantize(image, attr, &result) != LIQ_OK) throw std::runtime_error("quantising failed");
  liq_set_dithering_level(result, 1.0f);
  std::vector<uint8_t> remapped(size_t(kWidth) * kHeight);
  liq_write_remapped_image(result, image, remapped.data(), remapped.size());
  const liq_palette* palette = liq_get_palette(result);
  const std::vector<int> file_index = FileIndexOfEntry(palette);

  Canvas canvas = BlankCanvas();
  canvas.palette.fill({0, 0, 0});
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color e = palette->entries[i];
    canvas.palette[file_index[i]] = {e.r, e.g, e.b};
  }
  canvas.palette[kDarkGreyIndex] = {kDarkGrey.r, kDarkGrey.g, kDarkGrey.b};
  canvas.palette[kWhiteIndex] = {kWhite.r, kWhite.g, kWhite.b};
  for (size_t i = 0; i < remapped.size(); ++i) canvas.pixels[i] = uint8_t(file_index[remapped[i]]);
  liq_result_destroy(result);
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  PunchTransparentPixels(canvas);
  return canvas;
}

}  // namespace picture_tool

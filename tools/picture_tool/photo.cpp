// The photograph: a 4:3 crop of the portrait scaled to 320×200 (rows taller than wide, as the
// screen shows them), framed so that the credits are written in white on its darkest part, then
// quantised with libimagequant. Entry 0 is a very dark grey, entry 159 white, and 188 scattered
// dark pixels are left transparent so the cleared frame (index 0) shows through.
#include "tools/picture_tool/photo.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "tools/picture_tool/image_io.h"

namespace picture_tool {
namespace {

// The crop in the 512×512 source: head and shoulders, 4:3, the top of the hair just cut, so that
// the chin ends above the credits and the black collar of the suit lies behind them.
constexpr double kCropLeft = 2, kCropTop = 42, kCropWidth = 432, kCropHeight = 324;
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

double ToLinear(double srgb) {
  const double c = srgb / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double ToSrgb(double linear) {
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return std::clamp(c * 255.0, 0.0, 255.0);
}

// The crop puts the black collar under the credits (row 96, columns 128..200, shaken by a pixel
// either way); a few pixels of the neck ring's silver lining still reach into its corner. Around
// the credits the light is limited softly: a pixel darker than the knee is left exactly as it is,
// a brighter one is pressed towards the limit. The limit rises smoothly with the distance from the credits, so
// there is no edge or flat core anywhere, and where the photograph is dark nothing changes.
constexpr double kCreditsX = 160.0, kCreditsY = 99.5;
constexpr double kShadeReachX = 40.0, kShadeReachY = 8.0;
constexpr double kLuminanceLimit = 0.085;  // white on it reads at 7.8:1
constexpr double kKnee = 0.6;

double LuminanceLimit(int x, int y) {
  const double u = (x + 0.5 - kCreditsX) / kShadeReachX, v = (y + 0.5 - kCreditsY) / kShadeReachY;
  const double u4 = u * u * u * u, v4 = v * v * v * v;
  const double weight = std::exp(-(u4 * u4 + v4 * v4));
  return kLuminanceLimit / std::max(weight, 1e-6);
}

double SoftLimit(double luminance, double limit) {
  const double knee = kKnee * limit;
  if (luminance <= knee) return luminance;
  return knee + (limit - knee) * (1.0 - std::exp(-(luminance - knee) / (limit - knee)));
}

std::array<double, 3> CreditsShade(std::array<double, 3> srgb, int x, int y) {
  std::array<double, 3> linear;
  for (int c = 0; c < 3; ++c) linear[c] = ToLinear(srgb[c]);
  const double luminance = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  if (luminance <= 0.0) return srgb;
  const double gain = SoftLimit(luminance, LuminanceLimit(x, y)) / luminance;
  for (int c = 0; c < 3; ++c) srgb[c] = ToSrgb(linear[c] * gain);
  return srgb;
}

std::vector<uint8_t> ScaledRgba(const RgbImage& source) {
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  constexpr int kSub = 4;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::array<double, 3> mean{};
      for (int channel = 0; channel < 3; ++channel) {
        double sum = 0;
        for (int sy = 0; sy < kSub; ++sy)
          for (int sx = 0; sx < kSub; ++sx)
            sum += Bilinear(source, kCropLeft + (x + (sx + 0.5) / kSub) * kCropWidth / kWidth - 0.5,
                            kCropTop + (y + (sy + 0.5) / kSub) * kCropHeight / kHeight - 0.5, channel);
        mean[channel] = sum / (kSub * kSub);
      }
      const std::array<double, 3> shaded = CreditsShade(mean, x, y);
      uint8_t* out = &rgba[(size_t(y) * kWidth + x) * 4];
      for (int channel = 0; channel < 3; ++channel) out[channel] = uint8_t(std::lround(shaded[channel]));
      out[3] = 255;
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
// no different from the picture; not behind the credits, where a hole would keep a pixel of the
// text drawn in the frame before.
bool BehindCredits(int offset) {
  const int x = offset % kWidth, y = offset / kWidth;
  return x >= 120 && x <= 207 && y >= 90 && y <= 109;
}

void PunchTransparentPixels(Canvas& canvas) {
  uint32_t seed = 1999;
  int punched = 0;
  while (punched < kTransparentPixels) {
    seed = seed * 1103515245u + 12345u;
    const int offset = int((seed >> 8) % (kWidth * kHeight));
    const uint8_t index = canvas.pixels[offset];
    if (index == kTransparent || BehindCredits(offset)) continue;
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

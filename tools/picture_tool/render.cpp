// The supersampling renderer and the nearest-entry search in the demo palette.
#include "tools/picture_tool/render.h"

#include <array>
#include <limits>

namespace picture_tool {

Colour Mix(Colour a, Colour b, double t) {
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
          a.blue + (b.blue - a.blue) * t};
}
Colour Grey(double level) { return {level, level, level}; }
Colour Yellow(double level) { return {level, level, 0}; }

namespace {

constexpr int kSamples = 4;
constexpr std::array<int, 16> kBayer4 = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

double Distance(Colour a, platform::Rgb6 b) {
  const double dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

int NearestIndex(const std::vector<int>& indices, Colour colour) {
  int best = indices.front();
  double best_distance = std::numeric_limits<double>::max();
  for (int index : indices) {
    const double d = Distance(colour, assets::kDemoPalette[index]);
    if (d < best_distance) {
      best_distance = d;
      best = index;
    }
  }
  return best;
}

void Render(Canvas& canvas, const PictureSpec& entry, const Shader& shader,
            const RenderOptions& options) {
  const std::vector<int> indices = AllowedIndices(entry);
  for (int y = entry.box.top; y <= entry.box.bottom; ++y) {
    for (int x = entry.box.left; x <= entry.box.right; ++x) {
      const Sample centre = shader(x + 0.5, y + 0.5);
      if (!centre.inside) continue;
      Colour sum{0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Sample s = shader(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          const Colour c = s.inside ? s.colour : options.edge;
          sum = {sum.red + c.red, sum.green + c.green, sum.blue + c.blue};
        }
      }
      constexpr double kCount = kSamples * kSamples;
      const double bayer = (kBayer4[(y & 3) * 4 + (x & 3)] + 0.5) / 16.0 - 0.5;
      const double gain = (1.0 + options.dither * bayer) / kCount;
      const Colour mean{sum.red * gain, sum.green * gain, sum.blue * gain};
      std::vector<int> ramp;
      for (int index : indices)
        if (index >= centre.first_index && index <= centre.last_index) ramp.push_back(index);
      canvas.pixels[y * kWidth + x] = uint8_t(NearestIndex(ramp.empty() ? indices : ramp, mean));
    }
  }
}

}  // namespace picture_tool

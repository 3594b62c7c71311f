// The supersampling renderer and the nearest-entry search in the demo palette.
#include "tools/picture_tool/render.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Squared and weighted, green counting most: an error of 2 costs 16 in green but 8 in blue. It is
// only compared, so no root is taken.
double Distance(Colour a, platform::Rgb6 b) {
  const double dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

// The list must not be empty. Of entries equally near, the first in the list wins.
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

namespace {

Colour ToColour(platform::Rgb6 c) { return {double(c.red), double(c.green), double(c.blue)}; }

// Where the colour falls on the segment from a to b (0 at a, 1 at b), how far off it lies
// (squared) and how long the segment is.
struct SegmentPlace {
  double along, distance, length;
};
SegmentPlace PlaceOnSegment(Colour colour, Colour a, Colour b) {
  const double dr = b.red - a.red, dg = b.green - a.green, db = b.blue - a.blue;
  const double length2 = dr * dr + dg * dg + db * db;
  // Two entries of the same colour give no direction to measure along; returning here avoids
  // dividing by zero, and the zero length tells DitheredIndex to skip the pair.
  if (length2 == 0) return {0, std::numeric_limits<double>::max(), 0};
  const double t = ((colour.red - a.red) * dr + (colour.green - a.green) * dg +
                    (colour.blue - a.blue) * db) / length2;
  // Only the point used for the distance is clamped to the segment; the returned position is raw,
  // so it can be below 0 or above 1.
  const Colour p = Mix(a, b, std::clamp(t, 0.0, 1.0));
  const double er = colour.red - p.red, eg = colour.green - p.green, eb = colour.blue - p.blue;
  return {t, er * er + eg * eg + eb * eb, std::sqrt(length2)};
}

}  // namespace

int DitheredIndex(const std::vector<int>& indices, Colour colour, int x, int y) {
  const int nearest = NearestIndex(indices, colour);
  const Colour a = ToColour(assets::kDemoPalette[nearest]);
  int partner = nearest;
  SegmentPlace best{0, std::numeric_limits<double>::max(), 0};
  for (int index : indices) {
    const SegmentPlace place = PlaceOnSegment(colour, a, ToColour(assets::kDemoPalette[index]));
    // A position of 0 or less means the entry lies on the far side of the nearest one, and mixing
    // it in would lead away from the colour.
    if (index == nearest || place.length == 0 || place.along <= 0) continue;
    // The segment the colour lies closest to; of two as close, the shorter: the next step.
    const bool closer = place.distance < best.distance - 1e-9;
    // On a grey ramp the brighter entries lie on one line and tie on distance. For grey 13 among
    // 10, 20 and 30, the nearest is 10 and both others fit exactly; the shorter segment picks 20,
    // with the colour 0.3 of the way along.
    const bool as_close_and_shorter = place.distance < best.distance + 1e-9 && place.length < best.length;
    if (closer || as_close_and_shorter) best = place, partner = index;
  }
  if (partner == nearest) return nearest;
  // The half step keeps thresholds between 1/32 and 31/32. At 0.3 along, table values 0 to 4 fall
  // below it, so 5 pixels of each 16 take the partner.
  const double threshold = (kBayer4[(y & 3) * 4 + (x & 3)] + 0.5) / 16.0;
  return best.along > threshold ? partner : nearest;
}

void Render(Canvas& canvas, const PictureSpec& entry, const Shader& shader,
            const RenderOptions& options) {
  const std::vector<int> indices = AllowedIndices(entry);
  for (int y = entry.box.top; y <= entry.box.bottom; ++y) {
    for (int x = entry.box.left; x <= entry.box.right; ++x) {
      // The centre alone decides whether the pixel is drawn and which index range it keeps to; it
      // is not one of the 16 samples averaged below.
      const Sample centre = shader(x + 0.5, y + 0.5);
      if (!centre.inside) continue;
      Colour sum{0, 0, 0};
      bool smooth = true;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Sample s = shader(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          // A single sample that is outside or not smooth turns dithering off for the whole pixel.
          smooth = smooth && s.inside && s.smooth;
          const Colour c = s.inside ? s.colour : options.edge;
          sum = {sum.red + c.red, sum.green + c.green, sum.blue + c.blue};
        }
      }
      constexpr double kCount = kSamples * kSamples;
      const double bayer = (kBayer4[(y & 3) * 4 + (x & 3)] + 0.5) / 16.0 - 0.5;
      // Scaling by a factor, not adding an offset, leaves black black; with dither at 0 this is
      // the plain average.
      const double gain = (1.0 + options.dither * bayer) / kCount;
      const Colour mean{sum.red * gain, sum.green * gain, sum.blue * gain};
      std::vector<int> ramp;
      for (int index : indices)
        if (index >= centre.first_index && index <= centre.last_index) ramp.push_back(index);
      // A range holding no allowed index falls back to the entry's full list.
      const std::vector<int>& choice = ramp.empty() ? indices : ramp;
      canvas.pixels[y * kWidth + x] =
          uint8_t(smooth ? DitheredIndex(choice, mean, x, y) : NearestIndex(choice, mean));
    }
  }
}

}  // namespace picture_tool

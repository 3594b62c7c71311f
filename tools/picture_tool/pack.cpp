// The pack, seen a little from the left: a lit red front with a white band and a gold roundel,
// a darker right side, the lid folded back behind three cigarettes with cork filters.
#include "tools/picture_tool/pack.h"

#include <cmath>
#include <optional>

#include "tools/picture_tool/catalogue.h"
#include "tools/picture_tool/render.h"
#include "tools/picture_tool/shapes.h"

namespace picture_tool {
namespace {

// Outline of the box parts, in canvas pixels.
const Polygon kFront = {{0, 31}, {56, 31}, {56, 91}, {0, 91}};
const Polygon kSide = {{56, 31}, {72, 26}, {72, 86}, {56, 91}};
const Polygon kLid = {{5, 5}, {61, 5}, {72, 1}, {72, 26}, {56, 31}, {5, 31}};
const Polygon kLidInside = {{9, 9}, {58, 9}, {68, 5.5}, {68, 26}, {56, 30}, {9, 30}};

struct Cigarette {
  double centre_x, top;
};
constexpr Cigarette kCigarettes[] = {{19.5, 9.0}, {32.0, 0.0}, {44.5, 6.0}};
constexpr double kCigaretteRadius = 5.2;
constexpr double kFilterLength = 13.0;

Colour Red(double level) { return {level, 0, 0}; }

std::optional<Colour> CigaretteColour(Point p) {
  for (const Cigarette& c : kCigarettes) {
    const double across = (p.x - c.centre_x) / kCigaretteRadius;
    if (std::abs(across) >= 1.0 || p.y < c.top || p.y >= 31) continue;
    if (std::abs(across) > 0.82 || p.y < c.top + 1.0) return Grey(0);
    const double light = std::clamp(0.9 - 0.7 * across - 0.3 * across * across, 0.0, 1.0);
    if (p.y < c.top + kFilterLength) {
      // Cork: a dotted orange, darker on the shaded side.
      const double speckle = std::sin(p.x * 7.1 + p.y * 3.3) * std::sin(p.y * 5.7 - p.x * 1.9);
      return Colour{40 + 13 * light + 3 * speckle, 9 + 28 * light + 4 * speckle, 0};
    }
    if (p.y < c.top + kFilterLength + 1.0) return Grey(44 * light + 8);
    return Grey(42 + 21 * light);
  }
  return std::nullopt;
}

Colour FrontColour(Point p) {
  if (p.x < 1.0 || p.y > 90.0 || p.y < 32.0) return Grey(0);
  if (p.y < 34.0) return {50, 31, 0};  // gold foil edge
  const double light = 1.0 - 0.8 * SmoothStep(20.0, 56.0, p.x) - 0.2 * ((p.y - 31) / 60.0);
  const double band = std::abs(p.y - 60.0);
  const double roundel = std::hypot(p.x - 28.0, (p.y - 60.0) * 1.2);
  if (roundel < 10.5) {
    if (roundel > 8.5) return Grey(0);
    const double shine = std::clamp(1.0 - std::hypot(p.x - 25.0, p.y - 56.5) / 9.0, 0.0, 1.0);
    const Point v{p.x - 28.0, p.y - 60.0};
    const bool in_v = v.y > -4.5 && v.y < 5.0 && std::abs(std::abs(v.x) - (5.0 - v.y) * 0.55) < 1.5;
    if (in_v) return Red(12);
    return Colour{39 + 14 * shine, 6 + 33 * shine, 0};
  }
  if (band < 8.0) return Grey(band > 7.0 ? 33 : 52 + 11 * light);
  return Red(42 + 8 * light);
}

Colour SideColour(Point p) {
  const double band = std::abs(p.y - (60.0 - (p.x - 56.0) * 5.0 / 16.0));
  if (p.x > 71.0) return Grey(0);
  if (band < 8.0) return Grey(band > 7.0 ? 16 : 33 + 9 * (71 - p.x) / 15.0);
  return Red(12 + 4 * (71 - p.x) / 15.0);
}

Colour LidColour(Point p) {
  if (InPolygon(kLidInside, p)) return Grey(p.x > 58.0 ? 42 : 50 + 6 * (1.0 - p.y / 31.0));
  return Red(p.x > 58.0 ? 16 : 42);
}

Sample PackShader(double x, double y) {
  const Point p{x, y};
  if (InPolygon(kFront, p)) return {true, FrontColour(p)};
  if (InPolygon(kSide, p)) return {true, SideColour(p)};
  if (auto c = CigaretteColour(p)) return {true, *c};
  if (InPolygon(kLid, p)) return {true, LidColour(p)};
  return {false, {}};
}

}  // namespace

Canvas DrawPack() {
  Canvas canvas = BlankCanvas();
  Render(canvas, SpecFor("pack.pcx"), PackShader, {Grey(0), 0.06});
  return canvas;
}

}  // namespace picture_tool

// The pack, seen a little from the left: a lit red front with a white band and a gold roundel,
// a darker right side, the lid folded back behind three cigarettes with cork filters.
#include "tools/picture_tool/pack.h"

#include <algorithm>
#include <array>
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

// The part of the box's mouth that shows above the front's top edge, dark inside the pack.
constexpr double kMouthTop = 26.5, kFrontTop = 31.0;

std::optional<Colour> CigaretteColour(Point p) {
  for (const Cigarette& c : kCigarettes) {
    const double across = (p.x - c.centre_x) / kCigaretteRadius;
    if (std::abs(across) >= 1.0 || p.y < c.top || p.y >= kFrontTop) continue;
    if (std::abs(across) > 0.82 || p.y < c.top + 1.0) return Grey(0);
    const double light = std::clamp(0.9 - 0.7 * across - 0.3 * across * across, 0.0, 1.0);
    const double inside = p.y > kMouthTop ? 0.5 : 1.0;  // down in the pack's shadow
    if (p.y < c.top + kFilterLength) {
      // Cork: a dotted orange, darker on the shaded side.
      const double speckle = std::sin(p.x * 7.1 + p.y * 3.3) * std::sin(p.y * 5.7 - p.x * 1.9);
      return Colour{(40 + 13 * light + 3 * speckle) * inside, (9 + 28 * light + 4 * speckle) * inside, 0};
    }
    if (p.y < c.top + kFilterLength + 1.0) return Grey(44 * light + 8);
    return Grey((42 + 21 * light) * inside);
  }
  return std::nullopt;
}

// The front is flat red and the band flat white; only the rounded corner into the side is a
// step darker, so the large areas stay clean.
Colour FrontColour(Point p) {
  if (p.x < 1.0 || p.y > 90.0 || p.y < 32.0) return Grey(0);
  if (p.y < 33.0) return {53, 39, 0};  // gold foil edge, lit on top
  if (p.y < 34.0) return {50, 31, 0};
  const bool corner = p.x > 52.5;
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
  if (band < 8.0) return Grey(band > 7.0 ? 33 : corner ? 50 : 58);
  return Red(corner ? 42 : 50);
}

Colour SideColour(Point p) {
  const double band = std::abs(p.y - (60.0 - (p.x - 56.0) * 5.0 / 16.0));
  if (p.x > 71.0) return Grey(0);
  if (band < 8.0) return Grey(band > 7.0 ? 16 : 42);
  return Red(16);
}

// The lid folded back shows its inside: a card lit from above that darkens in steps towards the
// pack's mouth, with the shadow of each cigarette to its right and the thickness of the red rim
// as a dark line along its top and left; the lid's side wall is in shadow.
constexpr std::array<double, 5> kCardGreys = {58, 54, 50, 42, 33};

int CardShadeSteps(Point p) {
  int steps = p.y < 16.0 ? 0 : p.y < 21.0 ? 1 : p.y < 24.5 ? 2 : 3;
  for (const Cigarette& c : kCigarettes) {
    const double right = c.centre_x + kCigaretteRadius;
    if (p.x >= right && p.x < right + 2.5 && p.y > c.top + 3.0) ++steps;
  }
  return std::min(steps, int(kCardGreys.size()) - 1);
}

Colour LidColour(Point p) {
  if (p.y > kMouthTop && p.x < 56.0) return Grey(p.y > 29.5 ? 0 : 16);
  if (!InPolygon(kLidInside, p)) return Red(p.x > 58.0 ? 16 : 50);
  if (p.x > 58.0) return Grey(33);
  if (p.y < 10.0 || p.x < 10.0) return Grey(16);
  return Grey(kCardGreys[CardShadeSteps(p)]);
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
  Render(canvas, SpecFor("pack.pcx"), PackShader, {Grey(0), 0.0});
  return canvas;
}

}  // namespace picture_tool

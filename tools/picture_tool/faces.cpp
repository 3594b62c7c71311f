// The smiley sprites. Every face is a sphere lit from the upper left; features are laid on top of
// it in order, each a small shader that either claims a point or leaves it to the layer below.
#include "tools/picture_tool/faces.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/picture_tool/render.h"
#include "tools/picture_tool/shapes.h"

namespace picture_tool {
namespace {

struct Face {
  Point centre;
  double radius;
};

// Position relative to the face, in units of its radius.
Point Local(const Face& f, double x, double y) {
  return {(x - f.centre.x) / f.radius, (y - f.centre.y) / f.radius};
}

// Lambert, one light from the upper left and a little in front; a broad sheen and a tight
// specular highlight above the left eye, where the brightest yellow (63) shows; and a darker rim
// towards the edge, strongest where the sphere turns away from the light. Everything stays within
// the yellow ramp (37..63), so the black outline alone rings the face.
Colour SphereYellow(double u, double v) {
  const double nz = std::sqrt(std::max(0.0, 1 - u * u - v * v));
  constexpr double kLx = -0.48, kLy = -0.62, kLz = 0.62;
  const double lambert = std::max(0.0, u * kLx + v * kLy + nz * kLz);
  const double hx = kLx, hy = kLy, hz = kLz + 1.0;
  const double hn = (u * hx + v * hy + nz * hz) / std::sqrt(hx * hx + hy * hy + hz * hz);
  const double sheen = std::pow(std::max(0.0, hn), 12);
  // The highlight's normal: a point up and to the left of the left eye.
  constexpr double kSu = -0.40, kSv = -0.62;
  const double sz = std::sqrt(1 - kSu * kSu - kSv * kSv);
  const double spot = std::pow(std::max(0.0, u * kSu + v * kSv + nz * sz), 70);
  const double r = std::sqrt(u * u + v * v);
  const double rim = SmoothStep(0.62, 1.0, r) * (1.2 - 0.6 * lambert);
  return Yellow(std::clamp(38.0 + 17 * lambert + 4 * sheen + 30 * spot - 13 * rim, 37.0, 63.0));
}

// The classic smile: an arc of a circle below the eyes, thick in the middle, with dimples.
double SmileDistance(Point p) {
  constexpr Point kCentre{0.0, -0.08};
  constexpr double kRadius = 0.62, kEnd = 0.45;
  const double dx = p.x - kCentre.x, dy = p.y - kCentre.y;
  const double angle = std::atan2(dy, dx);
  const double pi = std::acos(-1.0);
  double band;
  if (angle > kEnd && angle < pi - kEnd) {
    const double middle = std::sin((angle - kEnd) / (pi - 2 * kEnd) * pi);
    band = std::abs(std::hypot(dx, dy) - kRadius) - 0.030 - 0.030 * middle;
  } else {
    band = 1e9;
  }
  for (double side : {-1.0, 1.0}) {
    const double end = side > 0 ? kEnd : pi - kEnd;
    const Point tip{kCentre.x + kRadius * std::cos(end), kCentre.y + kRadius * std::sin(end)};
    const Point a{tip.x - side * 0.07, tip.y - 0.09}, b{tip.x + side * 0.045, tip.y + 0.075};
    band = std::min(band, std::hypot(p.x - tip.x, p.y - tip.y) - 0.032);
    band = std::min(band, ToSegment(p, a, b).distance - 0.026);
  }
  return band;
}

bool InEye(Point p, double side) {
  return EllipseMeasure(p, {side * 0.30, -0.30}, 0.095, 0.205) < 1.0;
}

std::optional<Colour> ClassicFeatures(Point p, bool with_eyes) {
  if (with_eyes && (InEye(p, -1) || InEye(p, 1))) return Yellow(0);
  if (SmileDistance(p) < 0) return Yellow(0);
  return std::nullopt;
}

constexpr double kFirstYellowStep = 37;

// The body: black rim a pixel and a bit wide, then the lit sphere.
Sample Body(const Face& f, double x, double y) {
  const Point p = Local(f, x, y);
  const double r = std::hypot(p.x, p.y);
  if (r >= 1.0) return {false, {}};
  if (r > 1.0 - 1.3 / f.radius) return {true, Yellow(0), 0, 63};
  const Colour lit = SphereYellow(p.x / (1 - 1.3 / f.radius), p.y / (1 - 1.3 / f.radius));
  // Dithered only within the 27 even steps; the darkening at the rim below them stays plain.
  return {true, lit, 0, 63, lit.red >= kFirstYellowStep};
}

Shader PlainFace(const Face& f, bool with_eyes) {
  return [f, with_eyes](double x, double y) {
    Sample s = Body(f, x, y);
    if (!s.inside) return s;
    if (auto c = ClassicFeatures(Local(f, x, y), with_eyes)) s = {true, *c, 0, 63};
    return s;
  };
}

// A cigarette hanging from the right corner of the mouth: filter, paper, glowing end, smoke.
struct Cigarette {
  Point filter_end, lit_end;
  double radius;
};

std::optional<Colour> CigaretteColour(const Cigarette& c, Point p) {
  const SegmentHit hit = ToSegment(p, c.filter_end, c.lit_end);
  const double across = hit.distance / c.radius;
  if (across >= 1.0) return std::nullopt;
  const double dx = c.lit_end.x - c.filter_end.x, dy = c.lit_end.y - c.filter_end.y;
  const double side = ((p.x - c.filter_end.x) * dy - (p.y - c.filter_end.y) * dx) /
                      std::hypot(dx, dy) / c.radius;  // -1 at the upper-left edge, +1 lower-right
  const double light = std::clamp(0.85 - 0.55 * side - 0.35 * across * across, 0.0, 1.0);
  if (across > 0.86) return Grey(4);
  if (hit.along < 0.30) {
    const Colour dark{13, 8, 2}, bright{48, 30, 8};
    return Mix(dark, bright, light);
  }
  if (hit.along < 0.80) return Grey(40 + 23 * light);
  if (hit.along < 0.83) return Grey(14 + 10 * light);  // charred edge of the paper
  if (hit.along > 0.985) return Grey(10 + 10 * light);
  const double heat = 1.0 - across * 0.8 - std::abs(hit.along - 0.92) * 6.0;
  return Mix({39, 6, 0}, {54, 42, 0}, std::clamp(heat, 0.0, 1.0));
}

// A wisp rising from the glowing end, curling up over the cheek and thinning out; 0 where there
// is no smoke, up to 1 at the heart of the wisp.
double SmokeDensity(Point p, Point source) {
  const double t = (source.y - 2.0 - p.y) / 56.0;
  if (t < 0.0 || t > 1.0) return 0.0;
  const double centre_x = source.x + 2.0 - 5.0 * t + 3.0 * std::sin(t * 12.5) * (0.4 + t);
  const double width = 1.2 + 0.8 * t;
  const double across = (p.x - centre_x) / width;
  return std::exp(-across * across * 2.0) * (1.0 - t * t) * std::min(1.0, t * 12.0);
}

Shader SmokingFace(const Cigarette& c, bool with_smoke, Shader features) {
  return [c, with_smoke, features](double x, double y) {
    const Point p{x, y};
    if (auto colour = CigaretteColour(c, p)) return Sample{true, *colour};
    const double smoke = with_smoke ? SmokeDensity(p, c.lit_end) : 0.0;
    const Sample below = features(x, y);
    if (smoke < 0.3) return below;
    // Over the face the wisp is a pale grey; against the sky it fades into the dark.
    const double level = below.inside ? 50 + 13 * smoke : 16 + 40 * smoke;
    return Sample{true, Grey(level), 64, 79};
  };
}

// Round dark glasses: black frames, near-black lenses with a bright reflection stripe.
std::optional<Colour> GlassesColour(Point p) {
  constexpr double kLensRadius = 0.245, kFrame = 0.045;
  for (double side : {-1.0, 1.0}) {
    const Point lens{side * 0.33, -0.24};
    const double r = std::hypot(p.x - lens.x, p.y - lens.y);
    if (r < kLensRadius) {
      const double u = (p.x - lens.x) / kLensRadius, v = (p.y - lens.y) / kLensRadius;
      const double stripe = std::abs(u + v * 1.1 + 0.35);
      if (stripe < 0.16) return Grey(60 - 60 * stripe);
      if (std::abs(u + v * 1.1 + 0.78) < 0.06) return Grey(40);
      return Mix(Grey(10), Yellow(1), 0.5 + 0.5 * v);
    }
    if (r < kLensRadius + kFrame) return Grey(0);
    const Point arm_a{side * (0.33 + kLensRadius), -0.30}, arm_b{side * 0.99, -0.38};
    if (ToSegment(p, arm_a, arm_b).distance < 0.032) return Grey(0);
  }
  const double bridge = std::abs(std::hypot(p.x, p.y + 0.02) - 0.30);
  if (bridge < 0.03 && p.y < -0.2 && std::abs(p.x) < 0.12) return Grey(0);
  return std::nullopt;
}

// Alien eyes: almond shapes slanting up and outward, glossy black with a highlight, set in
// a soft darker socket.
struct AlmondHit {
  double measure;  // < 1 inside the almond
  Point local;     // along the eye (x) and across it (y), in units of the half-sizes
};
AlmondHit Almond(Point p, double side) {
  const Point centre{side * 0.36, -0.16};
  constexpr double kHalfLength = 0.34, kHalfWidth = 0.16;
  const Point q = Rotate(p, centre, side * 0.55);
  const double u = (q.x - centre.x) / kHalfLength, v = (q.y - centre.y) / kHalfWidth;
  return {std::abs(v) + u * u, {u, v}};
}

std::optional<Sample> AlienEyes(Point p, Colour skin) {
  for (double side : {-1.0, 1.0}) {
    const AlmondHit hit = Almond(p, side);
    if (hit.measure < 1.0) {
      const double u = hit.local.x * side, v = hit.local.y;
      const double gloss = EllipseMeasure({u, v}, {-0.22, -0.38}, 0.17, 0.24);
      if (gloss < 1.0) return Sample{true, Mix(Grey(38), Grey(14), gloss * gloss)};
      const double sheen = std::max(0.0, 1 - EllipseMeasure({u, v}, {0.35, 0.45}, 0.4, 0.35));
      return Sample{true, Mix(Colour{1, 1, 1}, Colour{8, 8, 11}, sheen)};
    }
    if (hit.measure < 1.45) {
      const Colour socket = Mix(skin, Yellow(skin.red * 0.45), 1.45 - hit.measure);
      return Sample{true, socket, 0, 63, socket.red >= kFirstYellowStep};
    }
  }
  return std::nullopt;
}

Shader AlienFace(const Face& f) {
  return [f](double x, double y) {
    Sample s = Body(f, x, y);
    if (!s.inside || std::hypot(x - f.centre.x, y - f.centre.y) > f.radius - 1.3) return s;
    const Point p = Local(f, x, y);
    if (auto eyes = AlienEyes(p, s.colour)) s = *eyes;
    else if (SmileDistance(p) < 0) s = {true, Yellow(0), 0, 63};
    return s;
  };
}

const Cigarette kCigarette{{81.0, 72.5}, {101.5, 114.4}, 3.3};

}  // namespace

Canvas DrawFace1() {
  Canvas canvas = BlankCanvas();
  Render(canvas, SpecFor("face1.pcx"), PlainFace({{56.5, 56.5}, 56.5}, true));
  return canvas;
}

Canvas DrawFace2() {
  const Face f{{56.5, 56.5}, 56.5};
  Canvas canvas = BlankCanvas();
  Render(canvas, SpecFor("face2.pcx"), SmokingFace(kCigarette, true, PlainFace(f, true)));
  return canvas;
}

Canvas DrawFace3() {
  const Face f{{56.0, 57.0}, 56.1};
  const Shader glasses = [f](double x, double y) {
    Sample s = Body(f, x, y);
    if (!s.inside) return s;
    const Point p = Local(f, x, y);
    if (auto c = GlassesColour(p)) s = {true, *c};
    else if (SmileDistance(p) < 0) s = {true, Yellow(0), 0, 63};
    return s;
  };
  const Cigarette c{{kCigarette.filter_end.x - 0.5, kCigarette.filter_end.y + 0.5},
                    {kCigarette.lit_end.x - 0.5, kCigarette.lit_end.y}, kCigarette.radius};
  Canvas canvas = BlankCanvas();
  Render(canvas, SpecFor("face3.pcx"), SmokingFace(c, true, glasses));
  return canvas;
}

Canvas DrawFace4() {
  Canvas canvas = BlankCanvas();
  Render(canvas, SpecFor("face4.pcx"), AlienFace({{56.5, 56.5}, 56.5}));
  return canvas;
}

RgbaImage DrawFaceIcon(int size) {
  constexpr int kSamples = 8;
  const double half = size / 2.0;
  const Shader face = PlainFace({{half, half}, half * 15 / 16}, true);
  RgbaImage icon{size, size, std::vector<uint8_t>(size_t(size) * size * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour sum{0, 0, 0};
      int inside = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const Sample s = face(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples);
          if (!s.inside) continue;
          sum = {sum.red + s.colour.red, sum.green + s.colour.green, sum.blue + s.colour.blue};
          ++inside;
        }
      }
      uint8_t* p = &icon.rgba[(size_t(y) * size + x) * 4];
      // 6-bit DAC units to 8 bits; a pixel no sample lands in stays transparent black.
      const auto eight_bit = [inside](double total) { return uint8_t(std::lround(total / inside * 255.0 / 63.0)); };
      if (inside > 0) {
        p[0] = eight_bit(sum.red);
        p[1] = eight_bit(sum.green);
        p[2] = eight_bit(sum.blue);
      }
      p[3] = uint8_t(std::lround(255.0 * inside / (kSamples * kSamples)));
    }
  }
  return icon;
}

}  // namespace picture_tool

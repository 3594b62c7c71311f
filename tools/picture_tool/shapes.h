// Small geometry helpers for the shaders: points, rotation, ellipses, capsules, arcs.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace picture_tool {

struct Point {
  double x, y;
};

inline Point Rotate(Point p, Point centre, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  return {centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
}

// < 1 inside the axis-aligned ellipse, 1 on its rim.
inline double EllipseMeasure(Point p, Point centre, double rx, double ry) {
  const double u = (p.x - centre.x) / rx, v = (p.y - centre.y) / ry;
  return u * u + v * v;
}

// Distance from p to the segment a-b and the position along it (0 at a, 1 at b).
struct SegmentHit {
  double distance, along;
};
inline SegmentHit ToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return {std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)), t};
}

using Polygon = std::vector<Point>;

// Even-odd test against a closed polygon.
inline bool InPolygon(const Polygon& polygon, Point p) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

inline double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace picture_tool

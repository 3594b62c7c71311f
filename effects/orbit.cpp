// Orbit paths: real arithmetic in radians, rounded half away from zero into
// signed 16-bit screen coordinates.
#include "effects/orbit.h"

#include <cmath>

#include "video/pcx.h"

namespace effects {
namespace {

// The first path adds its offsets before rounding; the other three round the
// product and add the offset as an integer.
int16_t RoundPlus(double value, int16_t offset) { return static_cast<int16_t>(RoundHalfAway(value) + offset); }

void DrawOnPath(Orbit& orbit, video::Display& display, const video::Pictures& pictures, OrbitPosition at) {
  video::DrawPicture(at.x, at.y, pictures.current_picture, video::FrameBuffer(display), 0, display);
  orbit.orbit_angle += kOrbitAngleStep;
}

}  // namespace

int16_t RoundHalfAway(double value) { return static_cast<int16_t>(std::lround(value)); }

OrbitPosition OrbitPosition1(double a) {
  return {RoundHalfAway(103 * std::cos(a) + 104), RoundHalfAway(43 * std::sin(a) + 44)};
}
OrbitPosition OrbitPosition2(double a) { return {RoundPlus(104 * std::sin(a), 103), RoundPlus(40 * std::cos(a), 41)}; }
OrbitPosition OrbitPosition3(double a) { return {RoundPlus(104 * std::cos(a), 103), RoundPlus(40 * std::sin(a), 41)}; }
OrbitPosition OrbitPosition4(double a) { return {RoundPlus(104 * std::sin(a), 103), RoundPlus(42 * std::cos(a), 43)}; }

void OrbitSprite1(Orbit& orbit, video::Display& display, const video::Pictures& pictures) {
  DrawOnPath(orbit, display, pictures, OrbitPosition1(orbit.orbit_angle));
}

void OrbitSprite2(Orbit& orbit, video::Display& display, const video::Pictures& pictures) {
  DrawOnPath(orbit, display, pictures, OrbitPosition2(orbit.orbit_angle));
}

void OrbitSprite3(Orbit& orbit, video::Display& display, const video::Pictures& pictures) {
  DrawOnPath(orbit, display, pictures, OrbitPosition3(orbit.orbit_angle));
}

void OrbitSprite4(Orbit& orbit, video::Display& display, const video::Pictures& pictures) {
  DrawOnPath(orbit, display, pictures, OrbitPosition4(orbit.orbit_angle));
}

}  // namespace effects

// The smiley faces circling over the stars: four elliptical paths sharing
// one growing angle, each drawing the current picture.
#pragma once

#include <cstdint>

#include "video/catalogue.h"
#include "video/display.h"

namespace effects {

inline constexpr double kOrbitAngleStep = 0.025;  // radians per call

struct Orbit {
  double orbit_angle = 0.0;  // radians, shared by all four paths, never reset
};

struct OrbitPosition {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const OrbitPosition&) const = default;
};

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3), as int16.
int16_t RoundHalfAway(double value);

// The top-left corner each path gives at angle a.
OrbitPosition OrbitPosition1(double a);
OrbitPosition OrbitPosition2(double a);
OrbitPosition OrbitPosition3(double a);
OrbitPosition OrbitPosition4(double a);

// Each draws the current picture on its path into the frame buffer, without
// its palette, then advances the shared angle.
void OrbitSprite1(Orbit& orbit, video::Display& display, const video::Pictures& pictures);
void OrbitSprite2(Orbit& orbit, video::Display& display, const video::Pictures& pictures);
void OrbitSprite3(Orbit& orbit, video::Display& display, const video::Pictures& pictures);
void OrbitSprite4(Orbit& orbit, video::Display& display, const video::Pictures& pictures);

}  // namespace effects

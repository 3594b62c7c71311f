// 800 stars flying toward the viewer in 16-bit integer arithmetic, plotted
// as single pixels whose colour brightens as they near.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/runtime.h"
#include "video/catalogue.h"
#include "video/display.h"

namespace effects {

inline constexpr int kStarCount = 800;
inline constexpr int16_t kFarthestDepth = 800;

struct Star {
  int16_t x = 0;  // lateral seed, 1..319, fixed after seeding
  int16_t y = 0;  // vertical seed, 1..199, fixed after seeding
  int16_t z = 0;  // depth 1..800, smaller is nearer
};

struct ProjectedStar {
  int16_t sx = 0;
  int16_t sy = 0;
};

// Star i of the design's 1..800 numbering is element i - 1.
struct Starfield {
  std::array<Star, kStarCount> stars{};
  std::array<ProjectedStar, kStarCount> projected{};
};

// Random x and y seeds (never 0), depths 1..800 in order, then the palette
// picture is drawn with its palette.
void SeedStarfield(Starfield& field, platform::Random& random, video::Display& display,
                   video::Pictures& pictures);

void MoveStars(Starfield& field);
void ProjectStars(Starfield& field);
void DrawStars(const Starfield& field, const video::Display& display, video::Surface target);

// One frame: move, project, draw into the frame buffer.
void StepStarfield(Starfield& field, video::Display& display);

// The palette index of a star at depth z (112 far .. 126 near).
uint8_t StarDepthColor(int16_t z);

// The screen coordinate of a seed at depth z around the given centre.
int16_t ProjectCoordinate(int16_t seed, int16_t z, int16_t centre);

}  // namespace effects

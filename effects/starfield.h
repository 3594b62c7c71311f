// 800 stars flying toward the viewer in 16-bit integer arithmetic, plotted
// as single pixels whose colour brightens as they near.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

// The seeds never change after seeding and every depth steps by 2 around
// 800, so the field repeats every 400 frames: where each star's plot writes
// in each frame of the cycle (the centre pixel for a star off the field,
// which the pass clears last anyway), built at the first step after seeding.
// A step on the cycle writes only the pixels; the depths and projections it
// stands for are filled in by UpdateStarTables when they are read. Whoever
// sets seeds or depths other than through these procedures first brings the
// tables up to date and then clears `built`, as SeedStarfield does.
inline constexpr int kCycleFrames = kFarthestDepth / 2;
struct StarCycle {
  bool built = false;
  std::vector<uint16_t> offsets;  // offsets[frame * 800 + star]
  int frame = 0;                  // the frame the last step on the cycle reached
  bool tables_behind = false;     // the depths and projections are older than `frame`
};

// Star i of the design's 1..800 numbering is element i - 1. Read the depths
// and projections after UpdateStarTables.
struct Starfield {
  std::array<Star, kStarCount> stars{};
  std::array<ProjectedStar, kStarCount> projected{};
  StarCycle cycle;
};

// Random x and y seeds (never 0), depths 1..800 in order, then the palette
// picture is drawn with its palette.
void SeedStarfield(Starfield& field, platform::Random& random, video::Display& display,
                   video::Pictures& pictures);

void MoveStars(Starfield& field);
void ProjectStars(Starfield& field);
// Draws the projections of the last step, from the cycle where that step ran on it.
void DrawStars(const Starfield& field, const video::Display& display, video::Surface target);

// Brings the depths and projections up to the field's last step.
void UpdateStarTables(Starfield& field);

// One frame: move, project, draw into the frame buffer.
void StepStarfield(Starfield& field, video::Display& display);

// The palette index of a star at depth z (112 far .. 126 near).
uint8_t StarDepthColor(int16_t z);

// The screen coordinate of a seed at depth z around the given centre.
int16_t ProjectCoordinate(int16_t seed, int16_t z, int16_t centre);

}  // namespace effects

// The starfield: seeding, the depth move with its wrap to the far end, the
// projection through a 16-bit shift, and the plot by depth band.
#include "effects/starfield.h"

#include <array>

namespace effects {
namespace {

inline constexpr int16_t kCentreX = 160;
inline constexpr int16_t kCentreY = 100;
inline constexpr int16_t kDepthStep = 2;

// Depth bands, tested from the far end: the first band whose bound the
// depth exceeds gives the colour; a depth of 50 or nearer is 126.
struct DepthBand {
  int16_t deeper_than;
  uint8_t colour;
};
inline constexpr std::array<DepthBand, 14> kStarDepthColors{{
    // deeper_than  colour
    {700, 112},
    {650, 113},
    {600, 114},
    {550, 115},
    {500, 116},
    {450, 117},
    {400, 118},
    {350, 119},
    {300, 120},
    {250, 121},
    {200, 122},
    {150, 123},
    {100, 124},
    {50, 125},
}};
inline constexpr uint8_t kNearestColor = 126;
static_assert(kStarDepthColors.size() == 14);

constexpr uint8_t BandColour(int16_t z) {
  for (const DepthBand& band : kStarDepthColors) {
    if (z > band.deeper_than) return band.colour;
  }
  return kNearestColor;
}

// The band of every depth a star can have, so a frame looks colours up
// instead of walking the bands 800 times.
constexpr std::array<uint8_t, kFarthestDepth + 1> MakeColourByDepth() {
  std::array<uint8_t, kFarthestDepth + 1> colours{};
  for (int z = 0; z <= kFarthestDepth; ++z) colours[z] = BandColour(static_cast<int16_t>(z));
  return colours;
}
inline constexpr std::array<uint8_t, kFarthestDepth + 1> kColourByDepth = MakeColourByDepth();

// ⌊2^32 / z⌋ + 1 for every depth: for a dividend below 2^17 in magnitude
// and z ≤ 800 the high half of the product is the exact quotient (floored),
// so the 1600 divisions of a frame become multiplications.
constexpr std::array<uint64_t, kFarthestDepth + 1> MakeReciprocals() {
  std::array<uint64_t, kFarthestDepth + 1> reciprocals{};
  for (uint64_t z = 1; z <= kFarthestDepth; ++z) reciprocals[z] = (uint64_t{1} << 32) / z + 1;
  return reciprocals;
}
inline constexpr std::array<uint64_t, kFarthestDepth + 1> kReciprocals = MakeReciprocals();

bool IsStarDepth(int16_t z) { return z >= 1 && z <= kFarthestDepth; }

// The seed shifted left by 10 in a 16-bit register: the high bits fall off
// and the result is signed, which spreads the positive seeds around the centre.
int16_t ShiftedSeed(int16_t seed) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(seed) << 10));
}

// Signed division truncating toward zero, for depths 1..800. The product
// with the rounded-up reciprocal floors a negative quotient one below the
// truncated one (or, when z divides exactly, lands just under it), so a
// negative dividend adds 1 back.
int16_t DivideByDepth(int16_t dividend, int16_t z) {
  const int64_t product = dividend * static_cast<int64_t>(kReciprocals[z]);
  return static_cast<int16_t>((product >> 32) + (dividend < 0));
}

// The depth of star i (0-based) after `frame` steps from the seeding.
int16_t CycleDepth(int i, int frame) {
  const int z = i + 1 - 2 * frame;
  return static_cast<int16_t>(z < 1 ? z + kFarthestDepth : z);
}

// The colours of the depths 1..800, twice over: star i after `frame` steps
// on the cycle has the colour at i + 800 - 2·frame, so a frame's 800
// colours lie side by side.
constexpr std::array<uint8_t, 2 * kFarthestDepth> MakeColourRing() {
  std::array<uint8_t, 2 * kFarthestDepth> ring{};
  for (int k = 0; k < 2 * kFarthestDepth; ++k) ring[k] = kColourByDepth[k >= kFarthestDepth ? k - 799 : k + 1];
  return ring;
}
inline constexpr std::array<uint8_t, 2 * kFarthestDepth> kColourRing = MakeColourRing();

const uint8_t* CycleColours(int frame) { return kColourRing.data() + kFarthestDepth - 2 * frame; }

// The frame of the cycle that the first star's depth gives (it starts at
// depth 1, so its depth is odd), or -1.
int FirstStarFrame(const Starfield& field) {
  const int16_t z0 = field.stars[0].z;
  if (z0 < 1 || z0 > kFarthestDepth || z0 % 2 == 0) return -1;
  return ((kFarthestDepth + 1 - z0) % kFarthestDepth) / 2;
}

bool OnCycle(const Starfield& field, int frame) {
  for (int i = 0; i < kStarCount; ++i) {
    if (field.stars[i].z != CycleDepth(i, frame)) return false;
  }
  return true;
}

void BuildCycle(Starfield& field, const video::Display& display) {
  StarCycle& cycle = field.cycle;
  cycle.offsets.resize(static_cast<std::size_t>(kCycleFrames) * kStarCount);
  const auto centre = static_cast<uint16_t>(display.row_offsets[kCentreY] + kCentreX);
  for (int i = 0; i < kStarCount; ++i) {
    const Star& star = field.stars[i];
    for (int frame = 0; frame < kCycleFrames; ++frame) {
      const int16_t z = CycleDepth(i, frame);
      const int16_t sx = ProjectCoordinate(star.x, z, kCentreX);
      const int16_t sy = ProjectCoordinate(star.y, z, kCentreY);
      const bool inside = sx > 0 && sx < video::kColumns - 1 && sy > 0 && sy < video::kRows - 1;
      cycle.offsets[static_cast<std::size_t>(frame) * kStarCount + i] =
          inside ? static_cast<uint16_t>(display.row_offsets[sy] + sx) : centre;
    }
  }
  cycle.built = true;
}

// The cycle's frame that the next move brings the field to, -1 off the
// cycle. The cycle is built at the first step on it after seeding, once
// every depth has been checked to lie on it.
int NextCycleFrame(Starfield& field, const video::Display& display) {
  if (field.cycle.tables_behind) return (field.cycle.frame + 1) % kCycleFrames;
  const int frame = FirstStarFrame(field);
  if (frame < 0) return -1;
  if (!field.cycle.built) {
    if (!OnCycle(field, frame)) return -1;
    BuildCycle(field, display);
  }
  return (frame + 1) % kCycleFrames;
}

// One cycle frame's plots, then the centre's clear.
void DrawCycleFrame(const StarCycle& cycle, int frame, const video::Display& display, video::Surface target) {
  const uint16_t* offsets = cycle.offsets.data() + static_cast<std::size_t>(frame) * kStarCount;
  const uint8_t* colours = CycleColours(frame);
  uint8_t* const pixels = target.data();
  for (int i = 0; i < kStarCount; ++i) pixels[offsets[i]] = colours[i];
  video::PlotPixel(display, kCentreX, kCentreY, 0, target);
}

}  // namespace

uint8_t StarDepthColor(int16_t z) {
  if (IsStarDepth(z)) return kColourByDepth[z];
  return BandColour(z);
}

int16_t ProjectCoordinate(int16_t seed, int16_t z, int16_t centre) {
  const int16_t shifted = ShiftedSeed(seed);
  // The quotient and the sum fit in 16 bits.
  if (IsStarDepth(z)) return static_cast<int16_t>(DivideByDepth(shifted, z) + centre);
  return static_cast<int16_t>(shifted / z + centre);
}

void SeedStarfield(Starfield& field, platform::Random& random, video::Display& display,
                   video::Pictures& pictures) {
  for (int i = 0; i < kStarCount; ++i) {
    Star& star = field.stars[i];
    do {
      star.x = static_cast<int16_t>(platform::RandomBelow(random, video::kColumns));
      star.y = static_cast<int16_t>(platform::RandomBelow(random, video::kRows));
    } while (star.x == 0 || star.y == 0);
    star.z = static_cast<int16_t>(i + 1);
  }
  field.cycle.built = false;
  field.cycle.tables_behind = false;
  video::DrawPalettePicture(display, pictures);
}

void MoveStars(Starfield& field) {
  UpdateStarTables(field);
  for (Star& star : field.stars) {
    star.z = static_cast<int16_t>(star.z - kDepthStep);
    if (star.z < 1) star.z = static_cast<int16_t>(star.z + kFarthestDepth);  // 0 -> 800, -1 -> 799
  }
}

void ProjectStars(Starfield& field) {
  UpdateStarTables(field);
  for (int i = 0; i < kStarCount; ++i) {
    const Star& star = field.stars[i];
    field.projected[i] = {ProjectCoordinate(star.x, star.z, kCentreX), ProjectCoordinate(star.y, star.z, kCentreY)};
  }
}

void DrawStars(const Starfield& field, const video::Display& display, video::Surface target) {
  if (field.cycle.tables_behind) {
    DrawCycleFrame(field.cycle, field.cycle.frame, display, target);
    return;
  }
  for (int i = 0; i < kStarCount; ++i) {
    const ProjectedStar& p = field.projected[i];
    if (p.sx > 0 && p.sx < video::kColumns - 1 && p.sy > 0 && p.sy < video::kRows - 1) {
      // Rows 1..198 and columns 1..318: the plot needs no row check, and the
      // offset is the one the row table gives.
      video::WriteSurfaceByte(target, static_cast<uint16_t>(display.row_offsets[p.sy] + p.sx),
                              StarDepthColor(field.stars[i].z));
    }
  }
  // The centre is cleared after every star, so a star that sits on it (x
  // and y both multiples of 64) is never seen; only the last clear shows.
  video::PlotPixel(display, kCentreX, kCentreY, 0, target);
}

void UpdateStarTables(Starfield& field) {
  StarCycle& cycle = field.cycle;
  if (!cycle.tables_behind) return;
  cycle.tables_behind = false;
  for (int i = 0; i < kStarCount; ++i) field.stars[i].z = CycleDepth(i, cycle.frame);
  ProjectStars(field);
}

void StepStarfield(Starfield& field, video::Display& display) {
  const int frame = NextCycleFrame(field, display);
  if (frame < 0) {
    MoveStars(field);
    ProjectStars(field);
    DrawStars(field, display, video::FrameBuffer(display));
    return;
  }
  // The same move, projections and plots as above, read from the cycle;
  // the depths and projections are left to be filled in when read.
  field.cycle.frame = frame;
  field.cycle.tables_behind = true;
  DrawCycleFrame(field.cycle, frame, display, video::FrameBuffer(display));
}

}  // namespace effects

// The orbit paths: positions from the shared angle, rounding, the x = -1
// column, and the current picture drawn at the path's corner.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "draw_support.h"
#include "effects/orbit.h"

namespace {

using effects::OrbitPosition;

// Pairs each position function with the sprite function that must draw there. The position depends
// on the angle alone, while the sprite function also advances the orbit it is given.
struct Path {
  const char* name;
  OrbitPosition (*position)(double);
  void (*sprite)(effects::Orbit&, video::Display&, const video::Pictures&);
};
const Path kPaths[] = {
    {"1", effects::OrbitPosition1, effects::OrbitSprite1},
    {"2", effects::OrbitPosition2, effects::OrbitSprite2},
    {"3", effects::OrbitPosition3, effects::OrbitSprite3},
    {"4", effects::OrbitPosition4, effects::OrbitSprite4},
};

TEST(OrbitTest, PositionsAtTheFirstTwoAngles) {
  // One step moves paths 2 and 4 three columns, 103 to 106, while paths 1 and 3 stay in their
  // rightmost column, 207, and drop one row.
  const OrbitPosition at_0[] = {{207, 44}, {103, 81}, {207, 41}, {103, 85}};
  const OrbitPosition at_0_025[] = {{207, 45}, {106, 81}, {207, 42}, {106, 85}};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(kPaths[p].position(0.0), at_0[p]) << kPaths[p].name;
    EXPECT_EQ(kPaths[p].position(0.025), at_0_025[p]) << kPaths[p].name;
  }
}

TEST(OrbitTest, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    int16_t rounded;
  } const cases[] = {{0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {1.4999, 1}, {-1.4999, -1}, {103.5, 104},
                     {-103.5, -104}, {-103.49, -103}, {0.0, 0}};
  // The negative halves rule out floor(v + 0.5), which turns -2.5 into -2, and 2.5 rules out
  // rounding to even, which gives 2.
  for (const Case& c : cases) EXPECT_EQ(effects::RoundHalfAway(c.value), c.rounded) << c.value;
}

TEST(OrbitTest, StaysInsideItsRangesAndReachesTheLeftColumnEachTurn) {
  struct Range {
    int x_min, x_max, y_min, y_max;
  } const ranges[] = {{1, 207, 1, 87}, {-1, 207, 1, 81}, {-1, 207, 1, 81}, {-1, 207, 1, 85}};
  for (int p = 0; p < 4; ++p) {
    int x_min = 1000, x_max = -1000, y_min = 1000, y_max = -1000;
    std::vector<int> left_column_calls_per_turn(4, 0);
    double a = 0.0;
    // The last angle is 1004 * 0.025 = 25.1, just short of four turns (25.13), so the turn index
    // below stays within 0 to 3. More than 1006 calls would index past the vector.
    for (int call = 0; call < 1005; ++call, a += effects::kOrbitAngleStep) {
      const OrbitPosition at = kPaths[p].position(a);
      x_min = std::min<int>(x_min, at.x);
      x_max = std::max<int>(x_max, at.x);
      y_min = std::min<int>(y_min, at.y);
      y_max = std::max<int>(y_max, at.y);
      if (at.x == -1) ++left_column_calls_per_turn[static_cast<int>(a / (2 * std::numbers::pi))];
    }
    const Range& r = ranges[p];
    EXPECT_EQ(x_min, r.x_min) << kPaths[p].name;
    EXPECT_EQ(x_max, r.x_max) << kPaths[p].name;
    EXPECT_EQ(y_min, r.y_min) << kPaths[p].name;
    EXPECT_EQ(y_max, r.y_max) << kPaths[p].name;
    for (int calls : left_column_calls_per_turn) {
      if (p == 0) {
        EXPECT_EQ(calls, 0);
      } else {
        // A turn takes about 251.3 steps, so each turn samples slightly different angles and the
        // number of calls in the column can differ by one.
        EXPECT_TRUE(calls == 7 || calls == 8) << kPaths[p].name << ": " << calls;
      }
    }
  }
}

// A one-pixel picture shows where each path puts the current picture's corner.
TEST(OrbitTest, DrawsTheCurrentPictureAtItsCornerAndAdvancesTheSharedAngle) {
  const std::vector<uint8_t> dot = test_pcx::Picture(1, 0, {33});
  video::Pictures pictures{dot};
  effects::Orbit orbit;
  // The orbit is shared, so the paths draw at angles 0, 0.025, 0.05 and 0.075. Each gets a new
  // rig, so no earlier dot is left in the frame.
  for (const Path& path : kPaths) {
    test_pcx::DisplayRig rig;
    // Read before the sprite call, because the picture is drawn at the old angle and the step is
    // added for the next call.
    const double a = orbit.orbit_angle;
    const OrbitPosition at = path.position(a);
    path.sprite(orbit, rig.display, pictures);
    EXPECT_DOUBLE_EQ(orbit.orbit_angle, a + 0.025) << path.name;
    const int offset = at.y * 320 + at.x;
    for (int i = 0; i < video::kSurfaceBytes; ++i) {
      ASSERT_EQ(rig.frame()[i], i == offset ? 33 : 0) << path.name << " offset " << i;
    }
  }
  EXPECT_NEAR(orbit.orbit_angle, 0.1, 1e-12);
}

TEST(OrbitTest, AtColumnMinus1ThePictureStartsOnTheRowAbove) {
  // Two pixels, 7 then 8: at x = -1 the first lands in column 319 of the row
  // above, the second in column 0.
  const std::vector<uint8_t> pair = test_pcx::Picture(2, 0, {7, 8});
  video::Pictures pictures{pair};
  test_pcx::DisplayRig rig;
  effects::Orbit orbit{1.5 * std::numbers::pi};
  const OrbitPosition at = effects::OrbitPosition2(orbit.orbit_angle);
  // The offset is 41 * 320 - 1 = 13119, which is also 40 * 320 + 319.
  ASSERT_EQ(at, (OrbitPosition{-1, 41}));
  effects::OrbitSprite2(orbit, rig.display, pictures);
  EXPECT_EQ(rig.frame()[40 * 320 + 319], 7);
  EXPECT_EQ(rig.frame()[41 * 320 + 0], 8);
}

TEST(OrbitTest, WithNothingSelectedNothingIsDrawn) {
  test_pcx::DisplayRig rig;
  video::Pictures pictures;
  effects::Orbit orbit;
  effects::OrbitSprite1(orbit, rig.display, pictures);
  EXPECT_TRUE(std::all_of(rig.frame().begin(), rig.frame().end(), [](uint8_t p) { return p == 0; }));
  // The angle advances even when there is no picture to draw.
  EXPECT_DOUBLE_EQ(orbit.orbit_angle, 0.025);
}

}  // namespace

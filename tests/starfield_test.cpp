// The starfield: seeding, the depth move and its wrap, the 16-bit projection,
// the depth bands and the plot with its cleared centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "draw_support.h"
#include "effects/starfield.h"

namespace {

// Multiplying a seed by 1024 overflows a signed 16-bit value from 32 on, so the expected points
// come from the wrapped product. For x 100 at depth 400, 102400 wraps to -28672, the division
// gives -71 after truncation, and centre 160 makes it 89. Multiples of 64 wrap to 0 and land on
// the centre (160, 100) whatever their depth.
TEST(StarfieldTest, ProjectionWrapsTheShiftAtSixteenBitsAndTruncates) {
  struct Case {
    int16_t x, y, z;
    int16_t sx, sy;
  } const cases[] = {
      {100, 50, 400, 89, 65},    {20, 10, 400, 211, 125},   {33, 1, 799, 121, 101},
      {64, 128, 1, 160, 100},    {128, 192, 799, 160, 100}, {256, 64, 37, 160, 100},
      {32, 32, 1, -32608, -32668}, {96, 160, 1, -32608, -32668}, {224, 288, 1, -32608, -32668},
      {1, 1, 1, 1184, 1124},     {31, 31, 800, 199, 139},   {63, 199, 3, -181, 2489},
  };
  for (const Case& c : cases) {
    effects::Starfield field;
    field.stars.fill({0, 0, 1});  // depth 0 is never a divisor once seeded
    field.stars[0] = {c.x, c.y, c.z};
    effects::ProjectStars(field);
    EXPECT_EQ(field.projected[0].sx, c.sx) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(field.projected[0].sy, c.sy) << c.x << "," << c.y << "," << c.z;
  }
}

// The projection as written out longhand: the shift wrapped into a signed
// 16-bit value, then C++ division, which truncates toward zero; the sum is
// kept to 16 bits (it only leaves them for -32768 / -1, a depth no star has).
int16_t PlainProjection(int seed, int z, int centre) {
  // The remainder keeps the sign of the product, so a negative one is first lifted into 0..65535,
  // then the upper half is read as negative. Seed 63 gives 64512, hence -1024; at depth 3 that is
  // -341, and centre 160 makes it -181.
  int shifted = (seed * 1024) % 65536;
  if (shifted < 0) shifted += 65536;
  if (shifted >= 32768) shifted -= 65536;
  return static_cast<int16_t>(shifted / z + centre);
}

// Seeds up to 319 cover the x range and, within it, the y range up to 199. Both centres are tried
// with each seed and depth, and the first mismatch ends the test.
TEST(StarfieldTest, ProjectionEqualsThePlainDivisionOverEverySeedAndDepth) {
  for (int z = 1; z <= 800; ++z) {
    for (int seed = 1; seed <= 319; ++seed) {
      for (int centre : {160, 100}) {
        ASSERT_EQ(effects::ProjectCoordinate(static_cast<int16_t>(seed), static_cast<int16_t>(z),
                                             static_cast<int16_t>(centre)),
                  PlainProjection(seed, z, centre))
            << "seed " << seed << " z " << z << " centre " << centre;
      }
    }
  }
  // Depths no star reaches divide without the reciprocal table.
  for (int z : {801, 1000, 32767, -1, -3, -800, -32768}) {
    // 31 is the last seed whose product stays positive (31744) and 32 the first to wrap, to
    // -32768. With depth -1 the latter gives 32768 + 160 = 32928, which is kept as -32608.
    for (int seed : {1, 31, 32, 33, 63, 100}) {
      EXPECT_EQ(effects::ProjectCoordinate(static_cast<int16_t>(seed), static_cast<int16_t>(z), 160),
                PlainProjection(seed, z, 160))
          << "seed " << seed << " z " << z;
    }
  }
}

TEST(StarfieldTest, DepthColourOverEveryDepth) {
  for (int z = 1; z <= 800; ++z) {
    // The bands are 50 depths wide, and the cap at 14 merges the last two: depth 750 gives 14 and
    // depth 800 would give 15, yet both are colour 112.
    ASSERT_EQ(effects::StarDepthColor(static_cast<int16_t>(z)), 126 - std::min(14, (z - 1) / 50)) << z;
  }
  struct Case {
    int16_t z;
    uint8_t colour;
  } const outside[] = {{0, 126}, {-1, 126}, {-32768, 126}, {801, 112}, {32767, 112}};
  // Depths outside 1..800 take the colour of the nearest end instead of running past the 112..126
  // range.
  for (const Case& c : outside) EXPECT_EQ(effects::StarDepthColor(c.z), c.colour) << c.z;
}

// A depth that drops below 1 gains 800, so 2 goes through 0 to 800 and 1 through -1 to 799. Depth
// 0, which cannot be divided by, is thus skipped.
TEST(StarfieldTest, MoveStepsTwoNearerAndWrapsToTheFarEnd) {
  struct Case {
    int16_t z, moved;
  } const cases[] = {{800, 798}, {4, 2}, {3, 1}, {2, 800}, {1, 799}};
  for (const Case& c : cases) {
    effects::Starfield field;
    field.stars[5].z = c.z;
    effects::MoveStars(field);
    EXPECT_EQ(field.stars[5].z, c.moved) << c.z;
  }
}

// Literal values on both sides of the band edges, independent of the formula used in the test over
// the full range.
TEST(StarfieldTest, DepthBandsAtTheirEdges) {
  struct Case {
    int16_t z;
    uint8_t colour;
  } const cases[] = {{800, 112}, {701, 112}, {700, 113}, {651, 113}, {650, 114}, {401, 118},
                     {400, 119}, {101, 124}, {100, 125}, {51, 125},  {50, 126},  {1, 126}};
  for (const Case& c : cases) EXPECT_EQ(effects::StarDepthColor(c.z), c.colour) << c.z;
}

TEST(StarfieldTest, DrawsOnlyInsideTheBorderAndClearsTheCentreAfterEveryStar) {
  test_pcx::DisplayRig rig;
  effects::Starfield field;
  struct Placed {
    int16_t sx, sy, z;
    // 0 differs from -1: the star at the centre is in bounds, but its pixel must read 0 after the
    // pass, although depth 10 alone would give 126.
    int expected_colour;  // -1: not drawn
  } const placed[] = {
      {1, 1, 800, 112},   {318, 198, 50, 126}, {0, 50, 300, -1},    {319, 50, 300, -1}, {50, 0, 300, -1},
      {50, 199, 300, -1}, {-5, 20, 300, -1},   {400, 20, 300, -1},  {160, 100, 10, 0},  {161, 100, 651, 113},
  };
  for (std::size_t i = 0; i < std::size(placed); ++i) {
    // Screen positions are set directly and ProjectStars is not run, since it would overwrite
    // them. The depth is still needed for the colour.
    field.stars[i].z = placed[i].z;
    field.projected[i] = {placed[i].sx, placed[i].sy};
  }
  // The rest of the stars sit at (0, 0), which is never drawn.
  effects::DrawStars(field, rig.display, rig.frame());
  std::set<int> expected_offsets;
  for (const Placed& p : placed) {
    if (p.expected_colour < 0) continue;
    const int offset = p.sy * 320 + p.sx;
    expected_offsets.insert(offset);
    EXPECT_EQ(rig.frame()[offset], p.expected_colour) << p.sx << "," << p.sy;
  }
  // Any pixel outside the expected offsets must still be 0, which catches border stars and also
  // negative or too large coordinates that would land on a neighbouring row.
  for (int i = 0; i < video::kSurfaceBytes; ++i) {
    if (!expected_offsets.count(i)) {
      ASSERT_EQ(rig.frame()[i], 0) << "offset " << i;
    }
  }

  // The centre ends at 0 even when it held something before the pass.
  video::ClearSurface(55, rig.frame());
  // Filling with 55 first means the 0 at the centre has to be written by this pass and cannot be
  // left over from a blank frame.
  effects::DrawStars(field, rig.display, rig.frame());
  EXPECT_EQ(rig.frame()[100 * 320 + 160], 0);
}

TEST(StarfieldTest, SeedingGivesNonZeroSeedsAndDepthsInOrder) {
  test_pcx::DisplayRig rig;
  video::Pictures pictures;
  for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
    effects::Starfield field;
    platform::Random random{seed};
    effects::SeedStarfield(field, random, rig.display, pictures);
    for (int i = 0; i < effects::kStarCount; ++i) {
      const effects::Star& star = field.stars[i];
      ASSERT_TRUE(star.x >= 1 && star.x <= 319) << seed << " star " << i << " x " << star.x;
      ASSERT_TRUE(star.y >= 1 && star.y <= 199) << seed << " star " << i << " y " << star.y;
      // Star i starts at depth i + 1, so no depth is 0 and ProjectStars can divide by it straight
      // after seeding.
      ASSERT_EQ(star.z, i + 1) << seed;
    }
  }
}

TEST(StarfieldTest, ASeedDrawOfZeroRedrawsBothCoordinatesXFirst) {
  // The seed whose successor is 0 makes the very first draw 0: step the
  // generator back once from 0 with the multiplier's inverse.
  uint32_t inverse = 1;
  // The multiplier is 1 modulo 4, so the starting guess 1 is right in its low two bits. Each round
  // doubles the correct bits, and five rounds more than cover 32.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;  // Newton: inverse mod 2^32
  // The generator multiplies and adds 1, so the state before 0 is the one whose product is -1.
  const uint32_t seed = (0u - 1u) * inverse;                        // next seed is 0
  platform::Random replay{seed};
  ASSERT_EQ(platform::RandomBelow(replay, 320), 0);
  // The y draw is used up even though x was already 0. Leaving it out here would shift the replay
  // by one draw against the seeding.
  platform::RandomBelow(replay, 200);
  const uint16_t x = platform::RandomBelow(replay, 320);
  const uint16_t y = platform::RandomBelow(replay, 200);
  // The replay assumes a single redraw; a zero in the second pair would call for another and make
  // the comparison below meaningless.
  ASSERT_NE(x, 0);
  ASSERT_NE(y, 0);

  test_pcx::DisplayRig rig;
  video::Pictures pictures;
  effects::Starfield field;
  platform::Random random{seed};
  effects::SeedStarfield(field, random, rig.display, pictures);
  EXPECT_EQ(field.stars[0].x, x);
  EXPECT_EQ(field.stars[0].y, y);
  EXPECT_EQ(field.stars[0].z, 1);
}

// Moving by 2 through 800 depths takes 400 steps to come round, and the wrap adds an even number,
// so a star keeps the parity of its first depth.
TEST(StarfieldTest, StepsKeepParityCycleIn400FramesAndNeverTouchTheBorder) {
  test_pcx::DisplayRig rig;
  video::Pictures pictures;
  effects::Starfield field;
  platform::Random random{2024};
  effects::SeedStarfield(field, random, rig.display, pictures);
  const effects::Starfield seeded = field;

  effects::StepStarfield(field, rig.display);
  // Steps read from the cycle can leave the star tables behind, so they are brought up to date
  // before depths are read.
  effects::UpdateStarTables(field);
  EXPECT_EQ(field.stars[0].z, 799);
  EXPECT_EQ(field.stars[1].z, 800);
  EXPECT_EQ(field.stars[2].z, 1);
  for (int frame = 1; frame <= 400; ++frame) {
    const video::Surface buffer = rig.frame();
    for (int x = 0; x < 320; ++x) ASSERT_TRUE(buffer[x] == 0 && buffer[199 * 320 + x] == 0) << frame;
    for (int y = 0; y < 200; ++y) ASSERT_TRUE(buffer[y * 320] == 0 && buffer[y * 320 + 319] == 0) << frame;
    ASSERT_EQ(buffer[100 * 320 + 160], 0) << frame;
    for (int i = 0; i < effects::kStarCount; ++i) {
      const int16_t z = field.stars[i].z;
      ASSERT_TRUE(z >= 1 && z <= 800 && (z - (i + 1)) % 2 == 0) << frame << " star " << i;
      ASSERT_EQ(field.stars[i].x, seeded.stars[i].x);
    }
    // One step was made before the loop, so leaving here makes 400 in total and keeps the last
    // frame unpresented for the count of lit pixels.
    if (frame == 400) break;
    video::PresentFrame(rig.display);
    effects::StepStarfield(field, rig.display);
    effects::UpdateStarTables(field);
  }
  for (int i = 0; i < effects::kStarCount; ++i) EXPECT_EQ(field.stars[i].z, seeded.stars[i].z) << i;
  // A black frame would pass the border and centre checks, so at least one star must show.
  const auto lit = std::count_if(rig.frame().begin(), rig.frame().end(), [](uint8_t p) { return p != 0; });
  EXPECT_GT(lit, 0);
}

}  // namespace

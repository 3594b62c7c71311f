// The stepped field read from its 400-frame cycle equals moving, projecting
// and drawing it, frame by frame, and a field off the cycle is computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "draw_support.h"
#include "effects/starfield.h"

namespace {

struct StarCycleTest : ::testing::Test {
  // Steps `cycled` with StepStarfield and `plain` with the three procedures.
  void ExpectSameSteps(effects::Starfield& cycled, effects::Starfield& plain, int frames, const char* name) {
    for (int frame = 0; frame < frames; ++frame) {
      video::ClearSurface(0, a.frame());
      video::ClearSurface(0, b.frame());
      effects::StepStarfield(cycled, a.display);
      effects::MoveStars(plain);
      effects::ProjectStars(plain);
      effects::DrawStars(plain, b.display, b.frame());
      // Read from a copy, so that `cycled` goes on with its tables behind.
      effects::Starfield read = cycled;
      effects::UpdateStarTables(read);
      for (int i = 0; i < effects::kStarCount; ++i) {
        ASSERT_EQ(read.stars[i].z, plain.stars[i].z) << name << " frame " << frame << " star " << i;
        ASSERT_EQ(read.projected[i].sx, plain.projected[i].sx) << name << " frame " << frame << " star " << i;
        ASSERT_EQ(read.projected[i].sy, plain.projected[i].sy) << name << " frame " << frame << " star " << i;
      }
      ASSERT_TRUE(std::equal(a.frame().begin(), a.frame().end(), b.frame().begin())) << name << " frame " << frame;
    }
  }

  test_pcx::DisplayRig a;
  test_pcx::DisplayRig b;
  video::Pictures pictures;
};

TEST_F(StarCycleTest, MoreThanACycleOfSteppedFramesEqualsThePlainSteps) {
  for (uint32_t seed : {7u, 2024u}) {
    effects::Starfield cycled;
    platform::Random random{seed};
    effects::SeedStarfield(cycled, random, a.display, pictures);
    effects::Starfield plain = cycled;
    ExpectSameSteps(cycled, plain, 450, "seeded");
    EXPECT_TRUE(cycled.cycle.built) << "the steps never read the cycle";
    EXPECT_TRUE(cycled.cycle.tables_behind) << "the steps on the cycle wrote the tables";
    // The three procedures go on from a field whose tables are behind.
    plain = cycled;
    ExpectSameSteps(cycled, plain, 3, "after steps on the cycle");
    // Seeding again starts a new cycle for the new seeds.
    platform::Random other{seed + 1};
    effects::SeedStarfield(cycled, other, a.display, pictures);
    plain = cycled;
    ExpectSameSteps(cycled, plain, 3, "reseeded");
  }
}

TEST_F(StarCycleTest, AFieldOffTheCycleIsComputed) {
  effects::Starfield cycled;
  platform::Random random{99};
  effects::SeedStarfield(cycled, random, a.display, pictures);
  std::swap(cycled.stars[10].z, cycled.stars[11].z);  // depths set by hand, star 1 still in place
  effects::Starfield plain = cycled;
  ExpectSameSteps(cycled, plain, 5, "two depths swapped");
  EXPECT_FALSE(cycled.cycle.built);
}

}  // namespace

// The module player's stereo mix: each channel sounds on its Amiga side and,
// a third as loud, on the other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mod_builder.h"
#include "platform/player/xmp_player.h"

namespace {

TEST(XmpPlayer, EveryChannelReachesBothSidesAtModerateSeparation) {
  constexpr uint32_t kFrames = 4410;
  struct Case {
    int channel;
    bool left;  // the channel's side: left, right, right, left
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, true}}) {
    test_support::ModBuilder mod;
    mod.sample_words = 4000;
    mod.cells.push_back({0, 0, c.channel, 428, 1, 0, 0});
    const std::vector<uint8_t> bytes = mod.Build();
    platform::XmpPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(bytes, error)) << error;
    ASSERT_TRUE(player.Start(platform::OutputInfo{44100, true, true, 0, 0}, 0, 0));
    std::vector<int16_t> out(2 * kFrames);
    player.Render(reinterpret_cast<uint8_t*>(out.data()), kFrames);
    double near = 0, far = 0;
    for (uint32_t i = 0; i < kFrames; ++i) {
      const double left = out[2 * i], right = out[2 * i + 1];
      near += c.left ? left * left : right * right;
      far += c.left ? right * right : left * left;
    }
    ASSERT_GT(near, 0) << "channel " << c.channel;
    // Separation s gives the sides (1 + s) : (1 - s) of the channel.
    const double expected = (100.0 - platform::kStereoMixPercent) / (100.0 + platform::kStereoMixPercent);
    EXPECT_NEAR(std::sqrt(far / near), expected, 0.02) << "channel " << c.channel;
    EXPECT_GT(std::sqrt(far / near), 0.2) << "channel " << c.channel << " is panned hard";
  }
}

}  // namespace

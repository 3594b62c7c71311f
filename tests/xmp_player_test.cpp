// The module player's stereo mix: each channel sounds on its Amiga side and,
// a third as loud, on the other. And the unheard mix of "No Sound" keeps
// every tick of the song where the show's mix has it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "mod_builder.h"
#include "platform/player/xmp_player.h"
#include "test_support.h"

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

// The status at every frame of the committed song, once through, in the
// show's mix and in the unheard one, at the setup's slowest rate (8000 Hz),
// at 11,025 Hz and at 44,100 Hz.
TEST(XmpPlayer, UnheardMixPlaysEveryTickAtTheSameFrame) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const std::vector<uint8_t> bytes =
      test_support::ReadFile(std::filesystem::path(VEXILUNE_SOURCE_DIR) / "assets/vexilune.mod");
  constexpr uint32_t kBlock = 64;
  for (const uint32_t rate : {uint32_t{8000}, uint32_t{11025}, uint32_t{44100}}) {
    platform::XmpPlayer heard, unheard;
    std::string error;
    ASSERT_TRUE(heard.Load(bytes, error)) << error;
    ASSERT_TRUE(unheard.Load(bytes, error)) << error;
    ASSERT_TRUE(heard.Start(platform::OutputInfo{rate, true, true, 0, 0}, 0, 0));
    ASSERT_TRUE(unheard.StartUnheard(rate, 0, 0));
    std::vector<uint8_t> heard_out(kBlock * heard.Format().BytesPerFrame());
    std::vector<uint8_t> unheard_out(kBlock * unheard.Format().BytesPerFrame());
    uint64_t frame = 0;
    uint32_t rows = 0;
    while (true) {
      heard.Render(heard_out.data(), kBlock);
      unheard.Render(unheard_out.data(), kBlock);
      const uint64_t end = frame + kBlock;
      for (; frame < end; ++frame) {
        const platform::PlayStatus expected = heard.StatusAt(frame);
        ASSERT_EQ(unheard.StatusAt(frame), expected) << "at " << rate << " Hz, frame " << frame;
      }
      const platform::PlayStatus now = heard.StatusAt(frame - 1);
      if (now.loop_count > 0) break;
      rows = now.rows_started;
    }
    // Once through the song: its positions, each of 64 rows.
    EXPECT_GT(rows, 64u * 20) << rate << " Hz";
  }
}

}  // namespace

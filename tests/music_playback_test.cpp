// The kit's load and play path on the headless PC: PlayInfo follows the
// module at its own pace on the virtual clock, and the song loops to 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "mod_builder.h"
#include "music/sound_config.h"
#include "music/sound_kit.h"
#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/player/headless_music.h"
#include "test_support.h"

namespace {

using test_support::ModBuilder;
using test_support::ModCell;

// Three positions over three distinct patterns; speed and tempo set on the
// first row; a note every row on channel 0 so the output is not silent.
ModBuilder PacedModule(uint8_t speed, uint8_t tempo) {
  ModBuilder mod;
  // Order entries and pattern numbers are the same, so a test can expect pattern_number to equal
  // song_position. One pass is 3 * 64 = 192 rows.
  mod.orders = {0, 1, 2};
  // Effect F sets the speed for parameters below 0x20 and the tempo from 0x20 up, so the two
  // arguments must stay in those ranges. They share row 0 by sitting on channels 1 and 2, which
  // leaves channel 0 free for notes.
  mod.cells.push_back({0, 0, 1, 0, 0, 0xF, speed});
  mod.cells.push_back({0, 0, 2, 0, 0, 0xF, tempo});
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < 64; r += 4) mod.cells.push_back({p, r, 0, 428, 1, 0, 0});
  }
  return mod;
}

// Members are destroyed in reverse order, so the kit goes before the PC it was started with, and
// the scratch directory goes last.
struct KitFixture : ::testing::Test {
  void Start(const ModBuilder& mod, const std::vector<uint8_t>& config = test_support::NoSoundConfig()) {
    // Both files must exist before the load calls below.
    test_support::WriteFile(scratch.path() / "SOUND.CFG", config);
    test_support::WriteFile(scratch.path() / "vexilune.mod", mod.Build());
    music::SoundKitStartup(kit, pc);
    music::SoundSetDefaults(kit);
    music::SetUseVirtualDma(kit, false);
    music::LoadSoundConfig(kit, "sound.cfg");
    music::SoundInit(kit);
    module = music::LoadModule(kit, "vexilune.mod", music::Player::ModPlayer);
    music::PlayModule(kit, module, 0);
    // Taken after PlayModule, so the tests' row times count from the start of play and not from
    // the loading.
    start_us = pc.ClockMicros();
  }
  // Reading has an effect: row_started is 1 on the first read after a new row and 0 on a repeat at
  // the same moment.
  const music::PlayInfo& Read() {
    const music::PlayInfo* info = nullptr;
    music::GetPlayInfo(kit, info);
    return *info;
  }
  // The target is absolute, measured from start_us, so rounding does not add up over several
  // calls. The wait is rounded up to whole milliseconds (1 us left asks for 1 ms), and a target
  // already passed does nothing, which also keeps the unsigned subtraction from wrapping.
  void AdvanceToSeconds(double seconds) {
    const auto target = start_us + static_cast<uint64_t>(std::llround(seconds * 1e6));
    if (target > pc.ClockMicros()) pc.Delay(static_cast<uint32_t>((target - pc.ClockMicros() + 999) / 1000));
  }

  test_support::ScratchDirectory scratch;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::SoundKitState kit;
  music::ModuleHandle module = nullptr;
  uint64_t start_us = 0;
};

TEST_F(KitFixture, NoSoundAdvancesOneRowEverySpeedTimesTwoAndAHalfOverTempoSeconds) {
  struct Case {
    uint8_t speed, tempo;
  };
  // The rows last 0.12 s, 0.05 s and 0.2 s.
  for (const Case c : {Case{6, 125}, Case{3, 150}, Case{8, 100}}) {
    SCOPED_TRACE(testing::Message() << "speed " << int{c.speed} << " tempo " << int{c.tempo});
    // The fixture lives through all three cases, so each one needs a fresh kit state; the clock
    // runs on, and Start takes a new start_us.
    music::SoundKitState fresh;
    kit = std::move(fresh);
    Start(PacedModule(c.speed, c.tempo));
    EXPECT_EQ(kit.current_device, music::kNoSoundDevice);
    const double row_s = c.speed * 2.5 / c.tempo;
    // Reading at mid-row keeps the millisecond rounding away from row edges. Rows 63 and 64
    // straddle a pattern change, 100 is position 1 row 36, and 191 is the last row before the
    // loop.
    for (int k : {0, 1, 5, 63, 64, 100, 191}) {
      AdvanceToSeconds((k + 0.5) * row_s);
      const music::PlayInfo& info = Read();
      EXPECT_EQ(info.song_position, k / 64) << "row " << k;
      EXPECT_EQ(info.song_row, k % 64) << "row " << k;
      EXPECT_EQ(info.pattern_number, k / 64) << "row " << k;
      EXPECT_EQ(info.speed, c.speed);
      EXPECT_EQ(info.tempo, c.tempo);
      EXPECT_EQ(info.channel_count, 4);
    }
    music::StopModule(kit, module);
    music::FreeModule(kit, module);
    music::SoundClose(kit);
  }
}

TEST_F(KitFixture, BeforeTheFirstReadAndAtTheStartPositionAndRowAreZero) {
  Start(PacedModule(6, 125));
  EXPECT_EQ(kit.play_info.song_position, 0);
  EXPECT_EQ(kit.play_info.song_row, 0);
  const music::PlayInfo& info = Read();
  EXPECT_EQ(info.song_position, 0);
  EXPECT_EQ(info.song_row, 0);
  EXPECT_EQ(info.row_started, 1);
  EXPECT_EQ(Read().row_started, 0) << "no new row between two reads at one moment";
  // Row 1 starts at 0.12 s, so this is 10 ms into it.
  AdvanceToSeconds(0.13);
  EXPECT_EQ(Read().row_started, 1);
}

TEST_F(KitFixture, AfterTheLastPositionPlayResumesAtZeroWhateverTheRestartByte) {
  ModBuilder mod = PacedModule(6, 125);
  // A player that honoured this byte would resume at position 1.
  mod.restart = 1;
  Start(mod);
  const double row_s = 0.12;
  AdvanceToSeconds(191.5 * row_s);
  EXPECT_EQ(Read().song_position, 2);
  EXPECT_EQ(Read().loop_count, 0);
  AdvanceToSeconds(192.5 * row_s);
  EXPECT_EQ(Read().song_position, 0);
  EXPECT_EQ(Read().song_row, 0);
  EXPECT_EQ(Read().loop_count, 1);
  AdvanceToSeconds((192 + 64 + 0.5) * row_s);
  EXPECT_EQ(Read().song_position, 1);
  AdvanceToSeconds((2 * 192 + 0.5) * row_s);
  EXPECT_EQ(Read().song_position, 0);
  EXPECT_EQ(Read().loop_count, 2);
}

TEST_F(KitFixture, AJumpBackRaisesTheLoopCount) {
  ModBuilder mod = PacedModule(6, 125);
  // Row 10 still plays to its end before the jump, so row 74 of the song reads position 1 and the
  // next row is 0/0. The loop count rises although position 2 is never reached.
  mod.cells.push_back({1, 10, 3, 0, 0, 0xB, 0});  // position 1, row 10: jump to position 0
  Start(mod);
  AdvanceToSeconds((64 + 10 + 0.5) * 0.12);
  EXPECT_EQ(Read().song_position, 1);
  AdvanceToSeconds((64 + 11 + 0.5) * 0.12);
  EXPECT_EQ(Read().song_position, 0);
  EXPECT_EQ(Read().song_row, 0);
  EXPECT_EQ(Read().loop_count, 1);
}

// Minutes of music in the headless backend, with the audio handed to a sink
// while a card plays: the rendered length matches the virtual time.
TEST_F(KitFixture, MinutesOfMusicReachTheSink) {
  uint64_t sink_bytes = 0;
  uint64_t nonzero = 0;
  // Set before Start, so the byte count covers the music from its first frame.
  pc.Music().SetAudioSink([&](std::span<const uint8_t> bytes, const platform::OutputInfo& format) {
    EXPECT_EQ(format.BytesPerFrame(), 4u);
    sink_bytes += bytes.size();
    for (uint8_t b : bytes) nonzero += b != 0;
  });
  const std::vector<uint8_t> detect{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0xAC, 0, 0};
  Start(PacedModule(6, 125), detect);
  EXPECT_EQ(kit.current_device, 3);
  EXPECT_EQ(kit.config.device_number, 3);
  // 12,600 refreshes at slightly over 70 Hz take just under 180 s, hence the bound of 179 below.
  for (int frame = 0; frame < 3 * 60 * 70; ++frame) {
    pc.WaitVerticalRetrace();
    Read();
  }
  const double virtual_s = (pc.ClockMicros() - start_us) / 1e6;
  EXPECT_GT(virtual_s, 179.0);
  // The status is read one refresh ahead, so the sink holds that much more.
  EXPECT_NEAR(static_cast<double>(sink_bytes) / 4 / 44100, virtual_s + platform::kPictureLeadUs / 1e6, 0.001);
  // A stream of the right length could still be silence, so more than one byte in a thousand must
  // be nonzero.
  EXPECT_GT(nonzero, sink_bytes / 1000);
}

}  // namespace

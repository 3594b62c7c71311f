// SoundInit against SOUND.CFG's values on the headless PC: which device is
// chosen, what its detection and the file's overrides set, and the output
// format and rate that reach the audio.
#include <gtest/gtest.h>

#include "mod_builder.h"
#include "music/sound_config.h"
#include "music/sound_kit.h"
#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/player/headless_music.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

// What the audio sink received: bytes adds up over its calls, format is that of the latest one.
// With no call bytes stays 0, which is how the case without sound is told.
struct Heard {
  uint64_t bytes = 0;
  platform::OutputInfo format;
};

TEST(SoundInit, ChoosesTheDeviceAndOutputTheConfigurationAsks) {
  struct Case {
    const char* name;
    music::SoundConfig config;
    int device;                      // current device afterwards
    music::DeviceState state;        // its card, port, IRQ and DMA
    uint32_t rate_hz;                // 0: no audio reaches the sink
    uint32_t bytes_per_frame;
  };
  // The configuration's values are device, card, port, IRQ, DMA, rate and mode. A -1 leaves the
  // value to detection, so {3, -1, 0x240, -1, -1, ...} changes only the port and keeps card 1, IRQ
  // 5 and DMA 1. Mode 0 gives 4 bytes a frame, two channels of 16 bits, and so does 15, where
  // stereo and 16 bits win over mono and 8. Rates are clamped: 60000 becomes 49170 and 0 becomes
  // 4000.
  const Case cases[] = {
      {"detect", {-1, -1, -1, -1, -1, 44100, 0}, 3, {1, 0x220, 5, 1}, 44100, 4},
      {"no sound", {4, 1, -1, -1, -1, 44100, 0}, 4, {1, -1, -1, -1}, 0, 0},
      {"gravis by name", {0, -1, -1, -1, -1, 44100, 0}, 0, {1, 0x220, 0, 0}, 44100, 4},
      {"card values override", {1, 2, 0x384, 10, 6, 22050, 0}, 1, {2, 0x384, 10, 6}, 22050, 4},
      {"mono 8-bit", {3, 1, -1, -1, -1, 8000, music::kModeMono | music::kMode8Bit}, 3, {1, 0x220, 5, 1}, 8000, 1},
      {"sound blaster by name", {3, -1, -1, -1, -1, 44100, 0}, 3, {1, 0x220, 5, 1}, 44100, 4},
      {"port given, the rest the card's own", {3, -1, 0x240, -1, -1, 44100, 0}, 3, {1, 0x240, 5, 1}, 44100, 4},
      {"both bits of a pair", {3, 5, -1, -1, -1, 11025, 15}, 3, {5, 0x220, 5, 1}, 11025, 4},
      {"stereo 8-bit", {2, -1, -1, -1, -1, 32000, music::kModeStereo | music::kMode8Bit}, 2, {1, 0x530, 9, 3}, 32000, 2},
      {"rate above the mixer", {3, -1, -1, -1, -1, 60000, 0}, 3, {1, 0x220, 5, 1}, 49170, 4},
      {"rate zero", {3, -1, -1, -1, -1, 0, 0}, 3, {1, 0x220, 5, 1}, 4000, 4},
  };
  for (const Case& c : cases) {
    test_support::ScratchDirectory scratch;
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
    Heard heard;
    // The sink is in place before SoundInit opens the output, so the count covers the music from
    // its first byte.
    pc.Music().SetAudioSink([&heard](std::span<const uint8_t> bytes, const platform::OutputInfo& format) {
      heard.bytes += bytes.size();
      heard.format = format;
    });
    music::SoundKitState kit;
    music::SoundKitStartup(kit, pc);
    kit.config = c.config;
    // The case's values go out to the file and come back after the defaults are set, so SoundInit
    // sees what survives the round trip. Saving as SOUND.CFG and loading as sound.cfg also needs a
    // lookup that ignores case.
    music::SaveSoundConfig(kit, "SOUND.CFG");
    test_support::WriteFile(scratch.path() / "vexilune.mod", test_support::ModBuilder{}.Build());
    music::SoundSetDefaults(kit);
    music::LoadSoundConfig(kit, "sound.cfg");
    music::SoundInit(kit);
    music::PlayModule(kit, music::LoadModule(kit, "vexilune.mod", music::Player::ModPlayer), 0);
    pc.Delay(1000);
    const music::PlayInfo* info = nullptr;
    music::GetPlayInfo(kit, info);

    EXPECT_EQ(kit.current_device, c.device) << c.name;
    // The choice is written back to the configuration: in the detect case -1 has become 3.
    EXPECT_EQ(kit.config.device_number, c.device) << c.name;
    const music::DeviceState& s = kit.devices[c.device];
    EXPECT_EQ(s.card_type, c.state.card_type) << c.name;
    EXPECT_EQ(s.io_port, c.state.io_port) << c.name;
    EXPECT_EQ(s.irq_number, c.state.irq_number) << c.name;
    EXPECT_EQ(s.dma_channel, c.state.dma_channel) << c.name;
    // 1 / 0.12 is 8.3, so the song is in row 8, counted from 0. The check includes the device
    // without sound, where the song must advance all the same.
    EXPECT_EQ(info->song_row, 8) << c.name << ": a second at 0.12 s a row";
    if (c.rate_hz == 0) {
      EXPECT_EQ(heard.bytes, 0u) << c.name;
    } else {
      EXPECT_EQ(heard.format.rate_hz, c.rate_hz) << c.name;
      EXPECT_EQ(heard.format.BytesPerFrame(), c.bytes_per_frame) << c.name;
      // A second of music, and the refresh the status is read ahead of it.
      const double seconds = 1.0 + platform::kPictureLeadUs / 1e6;
      // At 44100 Hz and 4 bytes a frame a second is 176400 bytes, plus the lead at the same rate.
      // The tolerance is two frames, here 8 bytes, as the count need not end exactly on the
      // computed time.
      EXPECT_NEAR(static_cast<double>(heard.bytes), seconds * c.rate_hz * c.bytes_per_frame, 2.0 * c.bytes_per_frame)
          << c.name;
    }
    music::SoundClose(kit);
  }
}

TEST(SoundInit, ADeviceNumberTheTableCannotIndexEndsWithInvalidArguments) {
  // The cases above use devices 0 to 4 and -1 for detection, so 5 and -2 are the nearest numbers
  // outside on either side; 0x7FFF is the largest the 16-bit field holds.
  for (const int16_t device : {int16_t{5}, int16_t{-2}, int16_t{0x7FFF}}) {
    test_support::ScratchDirectory scratch;
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
    music::SoundKitState kit;
    music::SoundKitStartup(kit, pc);
    kit.config.device_number = device;
    const auto exit = test_support::CatchKitExit(pc, [&] { music::SoundInit(kit); });
    EXPECT_EQ(exit.code, 1) << device;
    EXPECT_EQ(exit.last_line, "Sound Error: Invalid function arguments") << device;
    // The number has to be refused before the output is opened, so that the exit leaves nothing to
    // close.
    EXPECT_FALSE(kit.output_open) << device;
  }
}

}  // namespace

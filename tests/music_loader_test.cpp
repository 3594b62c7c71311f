// Loading vexilune.mod: the channel signature, the length its header
// promises, and the error line each bad file ends the program with.
#include <gtest/gtest.h>

#include <filesystem>

#include "mod_builder.h"
#include "music/module_loader.h"
#include "music/sound_kit.h"
#include "platform/core/headless_pc.h"
#include "platform/player/headless_music.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

using test_support::CatchKitExit;
using test_support::ModBuilder;

TEST(ModuleSignature, NamesTheChannelCountOrNothing) {
  struct Case {
    const char* signature;
    int channels;
  };
  const Case cases[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"OCTA", 8},  {"6CHN", 6},  {"1CHN", 1},  {"12CH", 12},
      {"32CH", 32}, {"TDZ8", 8}, {"TDZ1", 1}, {"33CH", 0}, {"0CHN", 0},  {"00CH", 0},  {"TDZ0", 0},
      {"M.K ", 0}, {"m.k.", 0}, {"FLT8", 0}, {"CD81", 0},  {"xCHN", 0},  {"6CHM", 0},  {"\0\0\0\0", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(music::ChannelsFromSignature(std::string_view(c.signature, 4)), c.channels) << c.signature;
  }
}

struct LoadFixture : ::testing::Test {
  LoadFixture() {
    test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig());
    StartKit(kit);
  }
  void StartKit(music::SoundKitState& state) {
    music::SoundKitStartup(state, pc);
    music::LoadSoundConfig(state, "sound.cfg");
    music::SoundInit(state);
    pc.SetGraphicsMode();
  }
  test_support::ScratchDirectory scratch;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::SoundKitState kit;
};

// Every signature the loader knows also plays: libxmp takes the file and
// PlayInfo reports its channels.
TEST_F(LoadFixture, ModulesOfEveryKnownSignaturePlay) {
  struct Case {
    const char* signature;
    int channels;
  };
  for (const Case& c : {Case{"M.K.", 4}, Case{"M!K!", 4}, Case{"FLT4", 4}, Case{"OCTA", 8}, Case{"6CHN", 6},
                        Case{"12CH", 12}, Case{"TDZ8", 8}}) {
    ModBuilder mod;
    mod.signature = c.signature;
    mod.channels = c.channels;
    mod.orders = {0, 1};
    test_support::WriteFile(scratch.path() / "VEXILUNE.MOD", mod.Build());
    music::SoundKitState local;
    StartKit(local);
    const auto exit = CatchKitExit(pc, [&] {
      music::ModuleHandle module = music::LoadModule(local, "vexilune.mod", music::Player::ModPlayer);
      music::PlayModule(local, module, 0);
      pc.Delay(7700);
      const music::PlayInfo* info = nullptr;
      music::GetPlayInfo(local, info);
      EXPECT_EQ(info->channel_count, c.channels) << c.signature;
      EXPECT_EQ(info->song_position, 1) << c.signature;
      music::SoundClose(local);
    });
    EXPECT_FALSE(exit.exited) << c.signature << ": " << exit.last_line;
  }
}

TEST_F(LoadFixture, BadModulesEndWithTheirSoundErrorLineAndStatusOne) {
  const std::vector<uint8_t> whole = ModBuilder{}.Build();  // 1084 + 1024 + 64 bytes
  auto cut = [&](size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + n); };
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = whole;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> bytes;
    const char* line;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "Sound Error: File does not exist"},
      {"cut inside the sample data", cut(whole.size() - 1), "Sound Error: Unexpected end of file"},
      {"cut inside the patterns", cut(1084 + 512), "Sound Error: Unexpected end of file"},
      {"cut before the signature", cut(1000), "Sound Error: Unexpected end of file"},
      {"empty", cut(0), "Sound Error: Unexpected end of file"},
      {"garbled signature", with(1081, '?'), "Sound Error: Invalid module file"},
      {"song length 0", with(950, 0), "Sound Error: Invalid module file"},
      {"an order past the patterns present", with(953, 5), "Sound Error: Unexpected end of file"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(scratch.path() / "vexilune.mod");
    if (c.bytes) test_support::WriteFile(scratch.path() / "vexilune.mod", *c.bytes);
    music::SoundKitState local;
    StartKit(local);
    const auto exit = CatchKitExit(pc, [&] { music::LoadModule(local, "vexilune.mod", music::Player::ModPlayer); });
    EXPECT_TRUE(exit.exited) << c.name;
    EXPECT_EQ(exit.code, 1) << c.name;
    EXPECT_TRUE(exit.text_mode) << c.name;
    EXPECT_EQ(exit.last_line, c.line) << c.name;
    EXPECT_EQ(local.module, nullptr) << c.name;
  }
  // The whole file is fine: the cuts above are what fails.
  test_support::WriteFile(scratch.path() / "vexilune.mod", whole);
  EXPECT_FALSE(CatchKitExit(pc, [&] { music::LoadModule(kit, "vexilune.mod", music::Player::ModPlayer); }).exited);
}

}  // namespace

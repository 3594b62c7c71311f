// SOUND.CFG: the 14-byte layout, case-blind names, short and missing files,
// and saves that never leave half a file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "music/sound_config.h"
#include "music/sound_kit.h"
#include "platform/core/headless_pc.h"
#include "platform/player/headless_music.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::CatchKitExit;

// Members are built in order before the constructor body runs, so the kit starts on a finished pc.
// The tests pass bare names such as "SOUND.CFG" and find the result under scratch.path(), so the
// scratch directory must exist before the first load or save.
struct ConfigFixture : ::testing::Test {
  ConfigFixture() { music::SoundKitStartup(kit, pc); }
  test_support::ScratchDirectory scratch;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::SoundKitState kit;
};

constexpr music::SoundConfig kSample{3, 5, 0x220, 7, -1, 22050, music::kModeMono | music::kMode8Bit};
// Seven 16-bit fields, low byte first, make the 14 bytes: 0x220 becomes 20 02, -1 becomes FF FF,
// and 22050, which is 0x5622, becomes 22 56.
const std::vector<uint8_t> kSampleBytes{3, 0, 5, 0, 0x20, 0x02, 7, 0, 0xFF, 0xFF, 0x22, 0x56, 5, 0};

TEST_F(ConfigFixture, SavedAsUpperCaseLoadsAsLowerCaseFieldForField) {
  kit.config = kSample;
  music::SaveSoundConfig(kit, "SOUND.CFG");
  EXPECT_EQ(test_support::ReadFile(scratch.path() / "SOUND.CFG"), kSampleBytes);
  // Without this reset a load that did nothing would still leave kSample in place and pass.
  music::SoundSetDefaults(kit);
  EXPECT_EQ(kit.config, music::SoundConfig{});
  music::LoadSoundConfig(kit, "sound.cfg");
  EXPECT_EQ(kit.config, kSample);
}

TEST_F(ConfigFixture, AnyMixOfCaseIsFoundAndOnlyTheFirstFourteenBytesAreRead) {
  std::vector<uint8_t> twenty = kSampleBytes;
  // Six bytes of 9 follow the layout, so a load that insisted on a size of 14 or read from the end
  // of the file would fail here.
  twenty.insert(twenty.end(), {9, 9, 9, 9, 9, 9});
  for (const char* name : {"SOUND.CFG", "sound.cfg", "Sound.Cfg", "sOuNd.cFg"}) {
    test_support::WriteFile(scratch.path() / name, twenty);
    music::SoundSetDefaults(kit);
    music::LoadSoundConfig(kit, "sound.cfg");
    EXPECT_EQ(kit.config, kSample) << name;
    // Removed so that the next spelling is the only match in the directory.
    fs::remove(scratch.path() / name);
  }
}

TEST_F(ConfigFixture, LoadFailuresEndWithTheirSoundErrorLine) {
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& dir);
    const char* line;
  };
  // 13 bytes is one short of the layout. A directory with a matching name counts as no file, not
  // as an empty one.
  const Case cases[] = {
      {"no file", [](const fs::path&) {}, "Sound Error: File does not exist"},
      {"13 bytes",
       [](const fs::path& d) { test_support::WriteFile(d / "SOUND.CFG", std::vector<uint8_t>(13, 0)); },
       "Sound Error: Unexpected end of file"},
      {"empty", [](const fs::path& d) { test_support::WriteFile(d / "sound.cfg", {}); },
       "Sound Error: Unexpected end of file"},
      {"a directory of that name", [](const fs::path& d) { fs::create_directory(d / "Sound.CFG"); },
       "Sound Error: File does not exist"},
  };
  for (const Case& c : cases) {
    test_support::ScratchDirectory dir;
    platform::HeadlessPc local_pc{platform::MakeHeadlessMusicHost};
    music::SoundKitState local_kit;
    music::SoundKitStartup(local_kit, local_pc);
    c.prepare(dir.path());
    // Graphics mode is set first so that text_mode below proves the exit switched back.
    local_pc.SetGraphicsMode();
    const auto exit = CatchKitExit(local_pc, [&] { music::LoadSoundConfig(local_kit, "sound.cfg"); });
    EXPECT_TRUE(exit.exited) << c.name;
    EXPECT_EQ(exit.code, 1) << c.name;
    EXPECT_TRUE(exit.text_mode) << c.name;
    EXPECT_EQ(exit.last_line, c.line) << c.name;
  }
}

TEST_F(ConfigFixture, SaveWritesIntoTheExistingFileWhateverItsCaseWithoutShorteningIt) {
  std::vector<uint8_t> old(20, 0xAA);
  test_support::WriteFile(scratch.path() / "Sound.cfg", old);
  kit.config = kSample;
  music::SaveSoundConfig(kit, "SOUND.CFG");
  std::vector<uint8_t> expected = kSampleBytes;
  // The save covers bytes 0 to 13, so bytes 14 to 19 of the old file keep their 0xAA.
  expected.insert(expected.end(), 6, 0xAA);
  EXPECT_EQ(test_support::ReadFile(scratch.path() / "Sound.cfg"), expected);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"Sound.cfg"}) << "no second spelling, no temporary left";
}

// The save runs in a child process without root's right to write anywhere,
// so the directory's read-only bit is what stops it, with or without an
// old file to replace.
TEST_F(ConfigFixture, SaveIntoAReadOnlyDirectoryEndsWithUnableToWriteAndStatusOne) {
  for (const bool old_file : {false, true}) {
    SCOPED_TRACE(old_file ? "old file present" : "no old file");
    test_support::ScratchDirectory dir;
    if (old_file) test_support::WriteFile(dir.path() / "SOUND.CFG", kSampleBytes);
    // Read and search only: no entry can be created, renamed or removed in the directory.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    kit.config = music::SoundConfig{};
    // The statement runs in a child, so its _Exit and the change of user do not touch the test
    // run. The group changes before the user, because a process that has given up root may no
    // longer change its group. Status 99 keeps a failed switch apart from the expected 1, and the
    // message goes to stderr because EXPECT_EXIT matches its pattern there.
    EXPECT_EXIT(
        {
          if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(99);
          const auto exit = CatchKitExit(pc, [&] { music::SaveSoundConfig(kit, "SOUND.CFG"); });
          std::fprintf(stderr, "[%s]", exit.last_line.c_str());
          std::_Exit(exit.code);
        },
        ::testing::ExitedWithCode(1), "\\[Sound Error: Unable to write file\\]");
    // Removing entries needs write permission on the directory, so the owner gets it back before
    // dir goes out of scope.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    // A temporary file left by the failed save would show up as an extra name.
    EXPECT_EQ(names, old_file ? std::vector<std::string>{"SOUND.CFG"} : std::vector<std::string>{});
    if (old_file) {
      EXPECT_EQ(test_support::ReadFile(dir.path() / "SOUND.CFG"), kSampleBytes) << "old file untouched";
    }
  }
}

}  // namespace

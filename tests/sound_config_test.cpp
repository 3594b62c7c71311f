// SOUND.CFG: the 14-byte layout, case-blind names, short and missing files,
// and saves that never leave half a file behind, write through no link and
// survive a second save at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>

#include "music/error_messages.h"
#include "music/kit_files.h"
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
    std::vector<std::string> reasons;  // on standard error after it
  };
  const Case cases[] = {
      {"no file", [](const fs::path&) {}, "Sound Error: File does not exist", {}},
      {"13 bytes",
       [](const fs::path& d) { test_support::WriteFile(d / "SOUND.CFG", std::vector<uint8_t>(13, 0)); },
       "Sound Error: Unexpected end of file",
       {}},
      {"empty",
       [](const fs::path& d) { test_support::WriteFile(d / "sound.cfg", {}); },
       "Sound Error: Unexpected end of file",
       {}},
      {"a directory of that name",
       [](const fs::path& d) { fs::create_directory(d / "Sound.CFG"); },
       "Sound Error: File does not exist",
       {}},
      {"a FIFO of that name, never opened for reading",
       [](const fs::path& d) { mkfifo((d / "SOUND.CFG").c_str(), 0600); },
       "Sound Error: File does not exist",
       {"SOUND.CFG is a FIFO, not a file, and is not read; delete it to see the sound setup again"}},
  };
  for (const Case& c : cases) {
    test_support::ScratchDirectory dir;
    platform::HeadlessPc local_pc{platform::MakeHeadlessMusicHost};
    music::SoundKitState local_kit;
    music::SoundKitStartup(local_kit, local_pc);
    c.prepare(dir.path());
    local_pc.SetGraphicsMode();
    const auto exit = CatchKitExit(local_pc, [&] { music::LoadSoundConfig(local_kit, "sound.cfg"); });
    EXPECT_TRUE(exit.exited) << c.name;
    EXPECT_EQ(exit.code, 1) << c.name;
    EXPECT_TRUE(exit.text_mode) << c.name;
    EXPECT_EQ(exit.last_line, c.line) << c.name;
    EXPECT_EQ(local_pc.HostReasons(), c.reasons) << c.name;
  }
}

// A SOUND.CFG that is there skips the setup; one its reader may not open
// ends with the kit's line and, on standard error, what is wrong with it.
// (In a child without root's right to read anything.)
TEST_F(ConfigFixture, AnUnreadableFileSaysSoAfterTheKitsLine) {
  test_support::WriteFile("SOUND.CFG", kSampleBytes);
  fs::permissions("SOUND.CFG", fs::perms::none);
  fs::permissions(scratch.path(), fs::perms::all);
  EXPECT_EXIT(
      {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(99);
        const auto exit = CatchKitExit(pc, [&] { music::LoadSoundConfig(kit, "sound.cfg"); });
        std::fprintf(stderr, "[%s][%s]", exit.last_line.c_str(),
                     pc.HostReasons().empty() ? "" : pc.HostReasons().front().c_str());
        std::_Exit(exit.code);
      },
      ::testing::ExitedWithCode(1),
      "\\[Sound Error: File does not exist\\]\\[SOUND.CFG cannot be opened \\(Permission denied\\); delete it to "
      "see the sound setup again\\]");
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

const std::vector<uint8_t> kVictimBytes(26, 'v');

// What a planted name points at, and what the victim holds.
struct Planted {
  fs::path name;
  fs::path points_to;
};

void ExpectUntouched(const std::vector<Planted>& planted, const fs::path& victim) {
  for (const Planted& p : planted) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p.name))) << p.name;
    EXPECT_EQ(fs::read_symlink(p.name), p.points_to) << p.name;
  }
  EXPECT_EQ(test_support::ReadFile(victim), kVictimBytes);
}

TEST_F(ConfigFixture, ALinkAtTheOldTemporaryNameIsNotWrittenThrough) {
  test_support::WriteFile("victim", kVictimBytes);
  fs::create_symlink("victim", "SOUND.CFG.tmp");
  kit.config = kSample;
  music::SaveSoundConfig(kit, "SOUND.CFG");
  ExpectUntouched({{"SOUND.CFG.tmp", "victim"}}, "victim");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("SOUND.CFG")));
  EXPECT_EQ(test_support::ReadFile("SOUND.CFG"), kSampleBytes);
}

// Links (to a file, dangling, to a directory) at the names the save tries
// first: it passes them by; with every name it could use taken it gives up
// with "Unable to write file". Nothing planted changes either way.
TEST_F(ConfigFixture, LinksAtEveryTemporaryNameAreLeftAsTheyAre) {
  const auto namer = [](const std::string& target, int attempt) { return target + ".t" + std::to_string(attempt); };
  const std::function<bool(int)> write_new = [](int fd) { return write(fd, "new", 3) == 3; };
  test_support::WriteFile("victim", kVictimBytes);
  fs::create_directory("dir");
  const char* const kinds[] = {"victim", "missing", "dir"};
  std::vector<Planted> planted;
  for (int attempt = 0; attempt + 1 < music::kTemporaryAttempts; ++attempt) {
    planted.push_back({namer("target", attempt), kinds[attempt % 3]});
    fs::create_symlink(planted.back().points_to, planted.back().name);
  }
  EXPECT_EQ(music::ReplaceFile("target", write_new, namer), music::kErrorOk);
  ExpectUntouched(planted, "victim");
  EXPECT_EQ(test_support::ReadFile("target"), (std::vector<uint8_t>{'n', 'e', 'w'}));

  planted.push_back({namer("target", music::kTemporaryAttempts - 1), "victim"});
  fs::create_symlink(planted.back().points_to, planted.back().name);
  EXPECT_EQ(music::ReplaceFile("target", write_new, namer), music::kErrorUnableToWrite);
  ExpectUntouched(planted, "victim");
  EXPECT_EQ(test_support::ReadFile("target"), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

// A save killed before its rename leaves its temporary; the next save
// removes it without reading it. A temporary that a running save holds
// locked is left alone, and so is a link that merely looks like one; the
// user's own copies (README's way to see the setup again) are never ours.
TEST_F(ConfigFixture, StaleTemporariesAreRemovedUnreadAndLiveOnesKept) {
  test_support::WriteFile(".SOUND.CFG.vexilune-Stale1", std::vector<uint8_t>(14, 0xEE));
  test_support::WriteFile(".SOUND.CFG.vexilune-stale2", {});
  test_support::WriteFile(".SOUND.CFG.vexilune-Live01", {});
  test_support::WriteFile("SOUND.CFG.backup", kSampleBytes);
  test_support::WriteFile("SOUND.CFG.bak001", kSampleBytes);
  const int live = open(".SOUND.CFG.vexilune-Live01", O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  test_support::WriteFile("victim", kVictimBytes);
  fs::create_symlink("victim", ".SOUND.CFG.vexilune-Link01");
  kit.config = kSample;
  music::SaveSoundConfig(kit, "SOUND.CFG");
  close(live);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".SOUND.CFG.vexilune-Link01", ".SOUND.CFG.vexilune-Live01", "SOUND.CFG",
                                             "SOUND.CFG.backup", "SOUND.CFG.bak001", "victim"}));
  EXPECT_EQ(test_support::ReadFile("SOUND.CFG"), kSampleBytes);
  EXPECT_EQ(test_support::ReadFile("SOUND.CFG.backup"), kSampleBytes);
  EXPECT_EQ(test_support::ReadFile("SOUND.CFG.bak001"), kSampleBytes);
  ExpectUntouched({{".SOUND.CFG.vexilune-Link01", "victim"}}, "victim");
}

// Two first starts in one directory, saving at the same moment again and
// again: every save succeeds, and the file is always one of the two whole.
TEST_F(ConfigFixture, TwoProcessesSavingAtOnceBothSucceed) {
  constexpr int kSaves = 300;
  const music::SoundConfig configs[2] = {kSample, music::SoundConfig{4, 1, -1, -1, -1, 44100, 0}};
  pid_t children[2] = {};
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      platform::HeadlessPc child_pc;
      music::SoundKitState child_kit;
      music::SoundKitStartup(child_kit, child_pc);
      child_kit.config = configs[i];
      const auto exit = CatchKitExit(child_pc, [&] {
        for (int save = 0; save < kSaves; ++save) music::SaveSoundConfig(child_kit, "SOUND.CFG");
      });
      std::_Exit(exit.exited ? 1 : 0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save ended with a sound error";
  }
  const auto bytes_of = [](const music::SoundConfig& config) {
    const auto encoded = music::EncodeSoundConfig(config);
    return std::vector<uint8_t>(encoded.begin(), encoded.end());
  };
  const std::vector<uint8_t> saved = test_support::ReadFile("SOUND.CFG");
  EXPECT_TRUE(saved == bytes_of(configs[0]) || saved == bytes_of(configs[1]));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"SOUND.CFG"});
}

}  // namespace

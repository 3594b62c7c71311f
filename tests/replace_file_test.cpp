// The safe replace on whichever host the tests run on (natively and, built
// for Windows, under wine): a save over an old file that is open for its
// tail, stale temporaries removed unread, a failed write leaving the old
// file whole, and the data files read in binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/file_input.h"
#include "platform/core/replace_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The new contents: the bytes given, then the old file's from offset 4 on,
// read through a descriptor still open while the new file is written.
std::function<bool(int)> WriteKeepingTail(const std::vector<uint8_t>& head, const std::string& old_name) {
  return [head, old_name](int fd) {
    if (!platform::WriteAll(fd, head.data(), head.size())) return false;
    const int old_fd = platform::OpenRegularForReading(old_name);
    if (old_fd < 0) return true;
    uint8_t block[64];
    const long got = platform::ReadUpTo(old_fd, block, sizeof block);
    const bool closed = close(old_fd) == 0;
    return got >= 4 && closed && platform::WriteAll(fd, block + 4, static_cast<size_t>(got - 4));
  };
}

TEST(ReplaceFile, ReplacesAnOpenedOldFileAndRemovesStaleTemporariesUnread) {
  test_support::ScratchDirectory scratch;
  // CR LF and ^Z, which a text-mode read or write would change or stop at.
  const std::vector<uint8_t> old{'o', 'l', 'd', '!', '\r', '\n', 0x1A, 'x', '\n'};
  test_support::WriteFile("TARGET", old);
  test_support::WriteFile(".TARGET.vexilune-Stale1", std::vector<uint8_t>(14, 0xEE));
  test_support::WriteFile("TARGET.notours", {1});
  const std::vector<uint8_t> head{'\n', '\r', 0x1A, 0};
  ASSERT_EQ(platform::ReplaceFileSafely("TARGET", WriteKeepingTail(head, "TARGET")),
            platform::ReplaceOutcome::Replaced);
  const std::vector<uint8_t> expected{'\n', '\r', 0x1A, 0, '\r', '\n', 0x1A, 'x', '\n'};
  EXPECT_EQ(test_support::ReadFile("TARGET"), expected);
  EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"TARGET", "TARGET.notours"}));
}

bool WriteNew(int fd) {
  static const uint8_t kNew[] = {'n', 'e', 'w'};
  return platform::WriteAll(fd, kNew, sizeof kNew);
}

// Only the one pattern of this program's temporaries is removed: a user's
// copies beside the target, names close to the pattern and the pattern of
// another name all survive, byte for byte, in a folder of their own too.
TEST(ReplaceFile, OnlyThisProgramsStaleTemporariesAreRemoved) {
  test_support::ScratchDirectory scratch;
  const char* const survivors[] = {
      "SOUND.CFG.backup",
      "SOUND.CFG.bak001",
      "SOUND.CFG.Stale1",
      "SOUND.CFG.vexilune-Stale1",
      ".SOUND.CFG.vexilune-Stal",
      ".SOUND.CFG.vexilune-Stale12",
      ".SOUND.CFG.vexilune-Sta.e1",
      ".SOUND.CFG.vexilune_Stale1",
      ".SOUND.CF.vexilune-Stale1",
      ".OTHER.vexilune-Stale1",
      "SOUND.CFG~",
      ".SOUND.CFG.swp",
  };
  const char* const stale[] = {".SOUND.CFG.vexilune-Stale1", ".SOUND.CFG.vexilune-000000"};
  for (const char* folder : {"", "sub/"}) {
    SCOPED_TRACE(folder);
    const fs::path dir = scratch.path() / folder;
    fs::create_directories(dir);
    std::vector<std::string> expected{"SOUND.CFG"};
    for (const char* name : survivors) {
      test_support::WriteFile(dir / name, {'k', 'e', 'e', 'p', static_cast<uint8_t>(name[1])});
      expected.push_back(name);
    }
    for (const char* name : stale) test_support::WriteFile(dir / name, std::vector<uint8_t>(14, 0xEE));
    std::sort(expected.begin(), expected.end());
    const std::string target = std::string(folder) + "SOUND.CFG";
    ASSERT_EQ(platform::ReplaceFileSafely(target, WriteNew), platform::ReplaceOutcome::Replaced);
    EXPECT_EQ(Names(dir), expected);
    for (const char* name : survivors) {
      EXPECT_EQ(test_support::ReadFile(dir / name),
                (std::vector<uint8_t>{'k', 'e', 'e', 'p', static_cast<uint8_t>(name[1])}))
          << name;
    }
    EXPECT_EQ(test_support::ReadFile(dir / "SOUND.CFG"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  }
}

TEST(ReplaceFile, TemporariesAreHiddenBesideTheirTargetWithTheProgramsName) {
  const std::string name = platform::RandomTemporaryName("run/SOUND.CFG", 0);
  EXPECT_TRUE(name.starts_with("run/.SOUND.CFG.vexilune-")) << name;
  EXPECT_TRUE(platform::IsTemporaryOf(name.substr(4), "SOUND.CFG")) << name;
  EXPECT_FALSE(platform::IsTemporaryOf(name.substr(4), "SOUND.CF")) << name;
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporary) {
  test_support::ScratchDirectory scratch;
  const std::vector<uint8_t> old{1, 2, 3, '\r', '\n'};
  test_support::WriteFile("TARGET", old);
  const auto half_then_fail = [](int fd) {
    const uint8_t half[2] = {9, 9};
    platform::WriteAll(fd, half, sizeof half);
    return false;
  };
  EXPECT_EQ(platform::ReplaceFileSafely("TARGET", half_then_fail), platform::ReplaceOutcome::WriteFailed);
  EXPECT_EQ(test_support::ReadFile("TARGET"), old);
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"TARGET"});
}

TEST(ReplaceFile, EveryNameTakenGivesCannotCreate) {
  test_support::ScratchDirectory scratch;
  const auto taken = [](const std::string& target, int) { return target + ".taken"; };
  // Not a name RandomTemporaryName makes, so no save takes it for stale.
  fs::create_directory("TARGET.taken");
  EXPECT_EQ(platform::ReplaceFileSafely(
                "TARGET", [](int) { return true; }, taken),
            platform::ReplaceOutcome::CannotCreate);
  EXPECT_FALSE(fs::exists("TARGET"));
}

TEST(ReplaceFile, UniqueFilesAreNewAndEmpty) {
  test_support::ScratchDirectory scratch;
  const std::string stem = (scratch.path() / "capture-").string();
  const std::string a = platform::CreateUniqueFile(stem, ".wav");
  const std::string b = platform::CreateUniqueFile(stem, ".wav");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with(stem) && a.ends_with(".wav")) << a;
  EXPECT_EQ(fs::file_size(a), 0u);
}

}  // namespace

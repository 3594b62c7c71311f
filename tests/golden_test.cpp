// The golden master: the whole show captured with seed 1234 gives the log and
// the WAV whose CRC-32 and sizes are committed in tests/golden/. Any change to
// what the show draws, when, or what it plays fails here until they are
// regenerated on purpose (tests/golden/regenerate.sh).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "test_support.h"

namespace {

struct Digest {
  std::string crc32_hex;
  std::size_t bytes = 0;
  bool operator==(const Digest&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Digest& d) { return out << d.crc32_hex << " " << d.bytes; }

Digest DigestOf(const std::vector<uint8_t>& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t at = 0; at < bytes.size();) {
    const uInt chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, bytes.data() + at, chunk);
    at += chunk;
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc));
  return {hex, bytes.size()};
}

// The committed file: lines "NAME CRC32 BYTES", '#' lines are comments.
std::map<std::string, Digest> ReadGolden(const std::filesystem::path& path) {
  std::map<std::string, Digest> golden;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    Digest digest;
    fields >> name >> digest.crc32_hex >> digest.bytes;
    golden[name] = digest;
  }
  return golden;
}

TEST(GoldenMaster, SeedTwelveThirtyFourCaptureIsTheCommittedOne) {
  const std::filesystem::path golden_file = "tests/golden/show_seed1234.txt";
  ASSERT_TRUE(test_support::CommittedFile(golden_file));
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.fnt"));
  const std::map<std::string, Digest> golden = ReadGolden(std::filesystem::path(VEXILUNE_SOURCE_DIR) / golden_file);
  ASSERT_EQ(golden.count("log"), 1u) << golden_file << " has no log line";
  ASSERT_EQ(golden.count("wav"), 1u) << golden_file << " has no wav line";

  test_support::ScratchDirectory dir;
  test_support::CopyDataFiles(dir.path());
  // The audio output device at 44100 Hz, stereo, 16 bits, as regenerate.sh writes it.
  test_support::WriteFile(dir.path() / "SOUND.CFG",
                          {3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0xAC, 10, 0});
  ASSERT_EQ(capture::CaptureMain({"--seed", "1234", "--no-video", "--log", "frames.csv", "--wav", "show.wav"}), 0);

  const char* regenerate = "; if the show is meant to change, run tests/golden/regenerate.sh BUILD_DIR";
  EXPECT_EQ(DigestOf(test_support::ReadFile(dir.path() / "frames.csv")), golden.at("log"))
      << "the per-frame log differs from the golden master" << regenerate;
  EXPECT_EQ(DigestOf(test_support::ReadFile(dir.path() / "show.wav")), golden.at("wav"))
      << "the WAV differs from the golden master" << regenerate;
}

}  // namespace

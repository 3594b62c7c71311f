// What the show's benchmarks share: the scenes by where in the song they
// begin, medians and percentiles, and a directory with the show's files.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// The scenes by the song position and row at which each begins.
// Columns: first position, first row, name.
struct SceneStart {
  uint16_t position;
  uint16_t row;
  const char* name;
};
constexpr std::array<SceneStart, 14> kScenes{{
    {0, 0, "1 opening"},
    {8, 0, "2 first face"},
    {9, 60, "3 first text"},
    {11, 48, "4 wait"},
    {12, 0, "5 second face"},
    {13, 60, "6 second text"},
    {15, 48, "7 wait"},
    {16, 0, "8 third face"},
    {17, 60, "9 third text"},
    {19, 48, "10 wait"},
    {20, 0, "11 fourth face"},
    {22, 0, "12 wait"},
    {22, 4, "13 photo credits"},
    {23, 44, "14 photo ending"},
}};

inline int SceneAt(uint16_t position, uint16_t row) {
  int scene = 0;
  for (int i = 0; i < static_cast<int>(kScenes.size()); ++i) {
    if (position > kScenes[i].position || (position == kScenes[i].position && row >= kScenes[i].row)) scene = i;
  }
  return scene;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

// A directory with what the show reads: the data files and a SOUND.CFG for
// the audio device at 44100 Hz, stereo, 16 bits.
inline fs::path PrepareDirectory() {
  char pattern[] = "/tmp/vexilune-bench-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  for (const char* name : {"vexilune.mod", "vexilune.fnt"}) {
    fs::copy_file(fs::path(VEXILUNE_SOURCE_DIR) / "assets" / name, dir / name);
  }
  const std::array<uint8_t, 14> config{3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0xAC, 10, 0};
  std::ofstream(dir / "SOUND.CFG", std::ios::binary).write(reinterpret_cast<const char*>(config.data()), 14);
  return dir;
}

}  // namespace bench

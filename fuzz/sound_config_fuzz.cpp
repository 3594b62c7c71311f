// Feeds arbitrary SOUND.CFG files to the loader, saves over them and starts
// the output with what was read: a short file must end in the kit's error
// line, a save must keep what follows the 14 bytes and leave no stray file,
// and any device number must either start an output or end in an error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "music/sound_config.h"
#include "music/sound_kit.h"
#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/core/runtime.h"
#include "platform/player/headless_music.h"

namespace {

namespace fs = std::filesystem;

using fuzz_support::InScratchDirectory;

void ClearDirectory() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

void WriteBytes(const std::string& name, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

std::vector<uint8_t> ReadBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) std::abort();
  int c = 0;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

// Runs `step`; yields the exit status it ended the program with, or -1.
template <typename Step>
int ExitStatusOf(Step step) {
  try {
    step();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

void ExpectErrorLine(platform::HeadlessPc& pc, const char* message) {
  const std::vector<std::string> lines = pc.TextLinesUtf8();
  if (lines.empty() || lines.back() != std::string("Sound Error: ") + message) std::abort();
  if (pc.Mode() != platform::VideoMode::Text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const InScratchDirectory in_scratch;
  ClearDirectory();
  // The first byte picks the spelling on disk; the rest is the file.
  constexpr std::array<const char*, 4> kSpellings{"SOUND.CFG", "sound.cfg", "Sound.Cfg", "sOuNd.CfG"};
  const std::string name = kSpellings[data[0] % kSpellings.size()];
  const uint8_t* contents = data + 1;
  const std::size_t length = size - 1;
  WriteBytes(name, contents, length);

  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::SoundKitState state;
  music::SoundKitStartup(state, pc);
  const int load_status = ExitStatusOf([&] { music::LoadSoundConfig(state, "sound.cfg"); });
  const bool whole = length >= music::kSoundConfigBytes;
  if (!whole) {
    if (load_status != 1) std::abort();
    ExpectErrorLine(pc, "Unexpected end of file");
  } else {
    if (load_status != -1) std::abort();
    std::array<uint8_t, music::kSoundConfigBytes> head{};
    std::copy(contents, contents + head.size(), head.begin());
    if (!(state.config == music::DecodeSoundConfig(head))) std::abort();
    if (music::EncodeSoundConfig(state.config) != head) std::abort();
  }

  // Saving over the file: the new fields at its start, the rest kept, under
  // the spelling that was found, and nothing else left in the directory.
  music::SoundConfig saved = state.config;
  saved.mixing_rate = static_cast<uint16_t>(saved.mixing_rate ^ 0x5A5A);
  state.config = saved;
  if (ExitStatusOf([&] { music::SaveSoundConfig(state, "SOUND.CFG"); }) != -1) std::abort();
  std::vector<uint8_t> expected(contents, contents + length);
  if (expected.size() < music::kSoundConfigBytes) expected.resize(music::kSoundConfigBytes);
  const auto encoded = music::EncodeSoundConfig(saved);
  std::copy(encoded.begin(), encoded.end(), expected.begin());
  if (ReadBytes(name) != expected) std::abort();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    (void)entry;
    ++files;
  }
  if (files != 1) std::abort();

  // The values as read, used without validation: a device number the table
  // cannot index is the kit's argument error, anything else opens an output.
  if (whole) {
    const int init_status = ExitStatusOf([&] { music::SoundInit(state); });
    if (saved.device_number < -1 || saved.device_number >= music::kDeviceCount) {
      if (init_status != 1) std::abort();
      ExpectErrorLine(pc, "Invalid function arguments");
    } else {
      if (init_status != -1 || !state.output_open) std::abort();
      if (state.mixing_rate_hz < platform::kMinMixingRateHz || state.mixing_rate_hz > platform::kMaxMixingRateHz) {
        std::abort();
      }
    }
  }
  music::SoundClose(state);
  return 0;
}

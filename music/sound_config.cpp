// Loading and saving SOUND.CFG. A save goes to a temporary file first and
// replaces the old one by rename, so a failed save leaves the old file whole.
#include "music/sound_config.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "music/error_messages.h"

namespace music {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<uint8_t> ReadWhole(const std::string& path, bool& ok) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ok = file != nullptr;
  if (!ok) return bytes;
  uint8_t block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  ok = std::ferror(file) == 0;
  std::fclose(file);
  return bytes;
}

// Writes `bytes` to a new file beside `target` and renames it over
// `target`; yields the kit's code for what failed.
uint16_t ReplaceFile(const std::string& target, const std::vector<uint8_t>& bytes) {
  const std::string temporary = target + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return kErrorUnableToWrite;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = fsync(fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::remove(temporary.c_str());
    return kErrorInvalidFileHandle;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return kErrorUnableToWrite;
  }
  return kErrorOk;
}

}  // namespace

std::array<uint8_t, kSoundConfigBytes> EncodeSoundConfig(const SoundConfig& config) {
  const std::array<uint16_t, 7> words{static_cast<uint16_t>(config.device_number),
                                      static_cast<uint16_t>(config.card_type),
                                      static_cast<uint16_t>(config.io_port),
                                      static_cast<uint16_t>(config.irq_number),
                                      static_cast<uint16_t>(config.dma_channel),
                                      config.mixing_rate,
                                      config.output_mode};
  std::array<uint8_t, kSoundConfigBytes> bytes{};
  for (size_t i = 0; i < words.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(words[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  return bytes;
}

SoundConfig DecodeSoundConfig(const std::array<uint8_t, kSoundConfigBytes>& bytes) {
  auto word = [&bytes](int i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  SoundConfig config;
  config.device_number = static_cast<int16_t>(word(0));
  config.card_type = static_cast<int16_t>(word(1));
  config.io_port = static_cast<int16_t>(word(2));
  config.irq_number = static_cast<int16_t>(word(3));
  config.dma_channel = static_cast<int16_t>(word(4));
  config.mixing_rate = word(5);
  config.output_mode = word(6);
  return config;
}

std::optional<std::string> FindNameIgnoringCase(std::string_view name) {
  std::error_code error;
  std::vector<std::string> matches;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    const std::string file_name = entry.path().filename().string();
    std::error_code kind_error;
    if (!SameIgnoringCase(file_name, name) || entry.is_directory(kind_error) || kind_error) continue;
    if (file_name == name) return file_name;
    matches.push_back(file_name);
  }
  if (matches.empty()) return std::nullopt;
  // Several spellings: the same one every time, whatever the directory order.
  return *std::min_element(matches.begin(), matches.end());
}

void LoadSoundConfig(SoundKitState& state, std::string_view file_name) {
  const std::optional<std::string> found = FindNameIgnoringCase(file_name);
  if (!found) SoundErrorExit(state, kErrorFileNotFound);
  std::FILE* file = std::fopen(found->c_str(), "rb");
  if (file == nullptr) SoundErrorExit(state, kErrorFileNotFound);
  std::array<uint8_t, kSoundConfigBytes> bytes{};
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool read_error = std::ferror(file) != 0;
  const bool close_error = std::fclose(file) != 0;
  if (read_error || close_error) SoundErrorExit(state, kErrorInvalidFileHandle);
  if (got < bytes.size()) SoundErrorExit(state, kErrorEndOfFile);
  state.config = DecodeSoundConfig(bytes);
}

void SaveSoundConfig(SoundKitState& state, std::string_view file_name) {
  const std::optional<std::string> found = FindNameIgnoringCase(file_name);
  const std::string target = found.value_or(std::string(file_name));
  // An existing file is written from its start and keeps what follows.
  std::vector<uint8_t> bytes;
  if (found) {
    bool readable = false;
    bytes = ReadWhole(target, readable);
    if (!readable || access(target.c_str(), W_OK) != 0) SoundErrorExit(state, kErrorUnableToWrite);
  }
  if (bytes.size() < kSoundConfigBytes) bytes.resize(kSoundConfigBytes);
  const auto encoded = EncodeSoundConfig(state.config);
  std::copy(encoded.begin(), encoded.end(), bytes.begin());
  const uint16_t code = ReplaceFile(target, bytes);
  if (code != kErrorOk) SoundErrorExit(state, code);
}

}  // namespace music

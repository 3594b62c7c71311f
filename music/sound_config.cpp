// Loading and saving SOUND.CFG. A save goes to a temporary file of its own
// and replaces the old one by rename, so a failed save leaves the old file
// whole and a link planted anywhere on the way is never written through.
#include "music/sound_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "music/error_messages.h"
#include "music/kit_files.h"
#include "platform/core/file_input.h"

namespace music {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The new fields, then whatever the old file held after its first 14 bytes.
bool WriteConfigKeepingTail(int fd, const std::array<uint8_t, kSoundConfigBytes>& encoded, int old_fd) {
  if (!platform::WriteAll(fd, encoded.data(), encoded.size())) return false;
  if (old_fd < 0) return true;
  if (lseek(old_fd, kSoundConfigBytes, SEEK_SET) < 0) return false;
  uint8_t block[4096];
  while (true) {
    const long got = platform::ReadUpTo(old_fd, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) return true;
    if (!platform::WriteAll(fd, block, static_cast<size_t>(got))) return false;
  }
}

// Why a SOUND.CFG that is there could not be opened (`open_errno` is
// errno from the attempt), for the line on standard error that follows the
// kit's "File does not exist": its presence skipped the setup.
std::string UnopenableReason(const std::string& name, int open_errno) {
  const std::string again = "; delete it to see the sound setup again";
  struct stat info {};
  if (stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
#ifdef S_ISFIFO
    if (S_ISFIFO(info.st_mode)) return name + " is a FIFO, not a file, and is not read" + again;
#endif
    return name + " is not a plain file and is not read" + again;
  }
  return name + " cannot be opened (" + std::strerror(open_errno) + ")" + again;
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
  errno = 0;
  const int fd = platform::OpenRegularForReading(*found);
  if (fd < 0) SoundErrorExit(state, kErrorFileNotFound, UnopenableReason(*found, errno));
  std::array<uint8_t, kSoundConfigBytes> bytes{};
  const long got = platform::ReadUpTo(fd, bytes.data(), bytes.size());
  const bool close_error = close(fd) != 0;
  if (got < 0 || close_error) SoundErrorExit(state, kErrorInvalidFileHandle);
  if (got < kSoundConfigBytes) SoundErrorExit(state, kErrorEndOfFile);
  state.config = DecodeSoundConfig(bytes);
}

void SaveSoundConfig(SoundKitState& state, std::string_view file_name) {
  const std::optional<std::string> found = FindNameIgnoringCase(file_name);
  const std::string target = found.value_or(std::string(file_name));
  // An existing file is written from its start and keeps what follows.
  int old_fd = -1;
  if (found) {
    old_fd = platform::OpenRegularForReading(target);
    if (old_fd < 0 || access(target.c_str(), W_OK) != 0) {
      if (old_fd >= 0) close(old_fd);
      SoundErrorExit(state, kErrorUnableToWrite);
    }
  }
  const auto encoded = EncodeSoundConfig(state.config);
  // The old file is closed before the new one replaces it (Windows moves
  // nothing over an open file).
  const uint16_t code = ReplaceFile(target, [&](int fd) {
    const bool written = WriteConfigKeepingTail(fd, encoded, old_fd);
    const bool closed = old_fd < 0 || close(old_fd) == 0;
    old_fd = -1;
    return written && closed;
  });
  if (old_fd >= 0) close(old_fd);
  if (code != kErrorOk) SoundErrorExit(state, code);
}

}  // namespace music

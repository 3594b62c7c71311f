// Reading vexilune.mod: the file by its case-blind name, the signature and
// length checks, then the bytes go to the player. A file that is not a
// regular file is one that cannot be opened; running out of memory on the
// way is the kit's own failure.
#include "music/module_loader.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "music/error_messages.h"
#include "music/sound_config.h"
#include "music/sound_kit.h"
#include "platform/core/file_input.h"
#include "platform/core/music_host.h"

namespace music {
namespace {

constexpr size_t kSampleHeaderStart = 20;
constexpr size_t kSampleHeaderBytes = 30;
constexpr int kSampleCount = 31;
constexpr size_t kSongLengthOffset = 950;
constexpr size_t kOrderTableOffset = 952;
constexpr int kOrderTableEntries = 128;
constexpr size_t kPatternRows = 64;
constexpr size_t kCellBytes = 4;

int Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1; }

uint16_t BigEndianWord(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The player reads the channel count from the signature too, but knows
// only the "nCHN" and "nnCH" spellings of it.
void SpellSignatureForPlayer(std::vector<uint8_t>& bytes, int channels) {
  const std::string_view signature(reinterpret_cast<const char*>(bytes.data() + kSignatureOffset), 4);
  if (signature != "OCTA" && signature.substr(0, 3) != "TDZ") return;
  const std::string spelled = std::to_string(channels) + "CHN";
  std::copy(spelled.begin(), spelled.end(), bytes.begin() + kSignatureOffset);
}

// The header first, then no more than the extent it gives: whatever the
// file holds beyond a module is never read. Yields the kit's code.
uint16_t ReadModuleBytes(int fd, Module& module) {
  const auto read_into = [fd, &module](size_t from, size_t to) {
    module.bytes.resize(to);
    const long got = platform::ReadUpTo(fd, module.bytes.data() + from, to - from);
    if (got >= 0) module.bytes.resize(from + static_cast<size_t>(got));
    return got >= 0;
  };
  bool ok = read_into(0, kModuleHeaderBytes);
  size_t extent = 0;
  uint16_t code = ok ? ModuleExtent(module.bytes, extent, module.channel_count) : kErrorInvalidFileHandle;
  if (code == kErrorOk) {
    ok = read_into(kModuleHeaderBytes, extent);
    code = !ok ? kErrorInvalidFileHandle : module.bytes.size() < extent ? kErrorEndOfFile : kErrorOk;
  }
  return code;
}

}  // namespace

int ChannelsFromSignature(std::string_view s) {
  if (s.size() != 4) return 0;
  if (s == "M.K." || s == "M!K!" || s == "FLT4") return 4;
  if (s == "OCTA") return 8;
  int n = 0;
  if (Digit(s[0]) >= 0 && s.substr(1) == "CHN") {
    n = Digit(s[0]);
  } else if (Digit(s[0]) >= 0 && Digit(s[1]) >= 0 && s.substr(2) == "CH") {
    n = Digit(s[0]) * 10 + Digit(s[1]);
  } else if (s.substr(0, 3) == "TDZ" && Digit(s[3]) >= 0) {
    n = Digit(s[3]);
  }
  return n >= 1 && n <= kMaxModuleChannels ? n : 0;
}

uint16_t ModuleExtent(std::span<const uint8_t> header, size_t& extent, uint16_t& channel_count) {
  if (header.size() < kModuleHeaderBytes) return kErrorEndOfFile;
  const std::string_view signature(reinterpret_cast<const char*>(header.data() + kSignatureOffset), 4);
  const int channels = ChannelsFromSignature(signature);
  if (channels == 0) return kErrorInvalidModule;
  const uint8_t song_length = header[kSongLengthOffset];
  if (song_length == 0 || song_length > kOrderTableEntries) return kErrorInvalidModule;
  // The pattern count is the highest pattern in the whole order table, as
  // ProTracker reckons it, not just in the part the song uses.
  const auto orders = header.subspan(kOrderTableOffset, kOrderTableEntries);
  const size_t patterns = size_t{*std::max_element(orders.begin(), orders.end())} + 1;
  extent = kModuleHeaderBytes + patterns * kPatternRows * kCellBytes * static_cast<size_t>(channels);
  for (int i = 0; i < kSampleCount; ++i) {
    extent += size_t{BigEndianWord(header, kSampleHeaderStart + kSampleHeaderBytes * i + 22)} * 2;
  }
  channel_count = static_cast<uint16_t>(channels);
  return kErrorOk;
}

ModuleHandle LoadModule(SoundKitState& state, std::string_view file_name, Player) {
  const std::optional<std::string> found = FindNameIgnoringCase(file_name);
  if (!found) SoundErrorExit(state, kErrorFileNotFound);
  const int fd = platform::OpenRegularForReading(*found);
  if (fd < 0) SoundErrorExit(state, kErrorFileNotFound);
  std::unique_ptr<Module> module;
  std::vector<uint8_t> for_player;
  uint16_t code = kErrorOk;
  try {
    module = std::make_unique<Module>();
    code = ReadModuleBytes(fd, *module);
    if (code == kErrorOk) {
      for_player = module->bytes;
      SpellSignatureForPlayer(for_player, module->channel_count);
    }
  } catch (const std::bad_alloc&) {
    code = kErrorOutOfMemory;
  }
  if (close(fd) != 0 && code == kErrorOk) code = kErrorInvalidFileHandle;
  if (code != kErrorOk) SoundErrorExit(state, code);
  std::string reason;
  if (!WithKitMemory(state, [&] { return state.pc->Music().LoadModule(for_player, reason); })) {
    SoundErrorExit(state, kErrorInvalidModule, reason.empty() ? "" : "module: " + reason);
  }
  state.module_loaded = true;
  state.module = std::move(module);
  return state.module.get();
}

}  // namespace music

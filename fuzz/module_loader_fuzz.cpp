// Feeds modules to the kit's loader and, when they pass its checks, plays a
// moment of them through the player. Odd first bytes take the input as it
// is; even ones build a module around it, with a signature from a list, a
// song length, order table and sample lengths from the input and a length
// exact, one short or padded, so that the player is reached often.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "music/error_messages.h"
#include "music/module_loader.h"
#include "music/sound_kit.h"
#include "platform/core/headless_pc.h"
#include "platform/player/headless_music.h"

namespace {

using fuzz_support::ExitStatusOf;
using fuzz_support::InScratchDirectory;

void WriteBytes(const char* name, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

// Signatures the loader knows and near misses of them.
constexpr std::array<std::string_view, 20> kSignatures{
    "M.K.", "M!K!", "FLT4", "OCTA", "1CHN", "6CHN", "9CHN", "0CHN", "10CH", "32CH",
    "33CH", "99CH", "TDZ1", "TDZ8", "TDZ0", "FLT8", "M&K!", "2CHN", "8CH ", "TDZA"};

struct Built {
  std::vector<uint8_t> bytes;
  uint16_t expected_code = music::kErrorOk;
};

// A module whose header is the input's bytes, with the fields the loader
// checks set from the first few of them.
Built BuildModule(std::span<const uint8_t> in) {
  auto at = [&in](std::size_t i) -> uint8_t { return in.empty() ? 0 : in[i % in.size()]; };
  Built built;
  std::vector<uint8_t>& b = built.bytes;
  b.resize(music::kModuleHeaderBytes);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = at(i + 8);
  const std::string_view signature = kSignatures[at(0) % kSignatures.size()];
  std::copy(signature.begin(), signature.end(), b.begin() + music::kSignatureOffset);
  const uint8_t song_length = at(1) < 240 ? static_cast<uint8_t>(at(1) % 129) : at(1);
  b[950] = song_length;
  // Few patterns and short samples keep each run quick.
  const uint8_t pattern_limit = static_cast<uint8_t>(at(2) % 4 + 1);
  for (int i = 0; i < 128; ++i) b[952 + i] = static_cast<uint8_t>(b[952 + i] % pattern_limit);
  std::size_t sample_bytes = 0;
  for (int i = 0; i < 31; ++i) {
    uint8_t* header = b.data() + 20 + 30 * i;
    header[22] = 0;
    header[23] = static_cast<uint8_t>(header[23] % 64);
    sample_bytes += std::size_t{header[23]} * 2;
  }
  const int channels = music::ChannelsFromSignature(signature);
  const std::size_t patterns = *std::max_element(b.begin() + 952, b.begin() + 952 + 128) + std::size_t{1};
  const std::size_t whole = music::kModuleHeaderBytes + patterns * 64 * 4 * static_cast<std::size_t>(channels) +
                            sample_bytes;
  const uint8_t ending = at(3) % 3;
  std::size_t length = ending == 0 ? whole : ending == 1 ? whole - 1 : whole + at(4);
  if (channels == 0) length = whole + 1024;
  for (std::size_t i = b.size(); i < length; ++i) b.push_back(at(i));
  if (channels == 0 || song_length == 0 || song_length > 128) {
    built.expected_code = music::kErrorInvalidModule;
  } else if (ending == 1) {
    built.expected_code = music::kErrorEndOfFile;
  }
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const InScratchDirectory in_scratch;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  std::vector<uint8_t> module;
  std::optional<uint16_t> expected_code;
  if (data[0] & 1) {
    module.assign(rest.begin(), rest.end());
  } else {
    Built built = BuildModule(rest);
    module = std::move(built.bytes);
    expected_code = built.expected_code;
  }
  // The header's own verdict: 0 for a whole module, else the kit's error code
  // (15 for a signature it does not know, 29 for a file cut short).
  size_t extent = 0;
  uint16_t channels = 0;
  uint16_t code = music::ModuleExtent(module, extent, channels);
  if (code == music::kErrorOk && module.size() < extent) code = music::kErrorEndOfFile;
  if (expected_code && code != *expected_code) std::abort();
  WriteBytes("vexilune.mod", module);

  // The "No Sound" device at a low rate: the player renders, nothing plays.
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::SoundKitState state;
  music::SoundKitStartup(state, pc);
  state.config = music::SoundConfig{4, 1, -1, -1, -1, 8000, music::kModeMono | music::kMode8Bit};
  music::SoundInit(state);
  music::ModuleHandle handle = nullptr;
  const int status = ExitStatusOf([&] { handle = music::LoadModule(state, "vexilune.mod", music::Player::ModPlayer); });
  const std::vector<std::string> lines = pc.TextLinesUtf8();
  if (status != -1) {
    // Refused: by the checks with their code, or by the player as invalid.
    if (status != 1 || lines.empty() || lines.back().rfind("Sound Error: ", 0) != 0) std::abort();
    if (code != music::kErrorOk && lines.back() != "Sound Error: " + std::string(music::SoundErrorMessage(code))) {
      std::abort();
    }
    if (state.module_loaded || state.output_open) std::abort();
    return 0;
  }
  if (code != music::kErrorOk || handle == nullptr || handle->channel_count != channels) std::abort();
  // The module's own extent is read, however much longer the file is.
  if (handle->bytes.size() != extent || !std::equal(handle->bytes.begin(), handle->bytes.end(), module.begin())) {
    std::abort();
  }

  music::PlayModule(state, handle, 0);
  const music::PlayInfo* info = nullptr;
  for (int step = 0; step < 6; ++step) {
    pc.Delay(50);
    music::GetPlayInfo(state, info);
    if (info->song_row > 63 || info->channel_count != channels) std::abort();
  }
  music::StopModule(state, handle);
  music::FreeModule(state, handle);
  music::SoundClose(state);
  return 0;
}

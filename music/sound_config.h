// SOUND.CFG: seven little-endian 16-bit words, and the case-blind lookup of
// the kit's file names in the current directory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "music/sound_kit.h"

namespace music {

inline constexpr int kSoundConfigBytes = 14;

std::array<uint8_t, kSoundConfigBytes> EncodeSoundConfig(const SoundConfig& config);
SoundConfig DecodeSoundConfig(const std::array<uint8_t, kSoundConfigBytes>& bytes);

// The name of the file in the current directory that matches `name` without
// regard to case (an exact match first), or nothing. Directories never match.
std::optional<std::string> FindNameIgnoringCase(std::string_view name);

}  // namespace music

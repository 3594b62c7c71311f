// The character-set tables generated from the text-art source.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<uint8_t, 4096> kCharSetData8x16;
extern const std::array<uint8_t, 2048> kCharSetData8x8;

}  // namespace platform

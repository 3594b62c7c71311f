// CRC-32 (the one of zlib and PNG), continued over pieces: start from 0.
#pragma once

#include <cstdint>
#include <span>

namespace capture {

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes);

}  // namespace capture

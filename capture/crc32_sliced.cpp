// CRC-32 sliced sixteen bytes at a time, for the WebAssembly build:
// WebAssembly has no carry-less multiply for libdeflate to fold with, and
// its byte-table fallback takes most of the capture's time under node.
#include <array>
#include <bit>
#include <cstring>

#include "capture/crc32.h"

namespace capture {
namespace {

constexpr int kSlices = 16;
using Tables = std::array<std::array<uint32_t, 256>, kSlices>;

// Table k advances the CRC over a byte followed by k zero bytes
// (the reflected polynomial 0xEDB88320).
constexpr Tables MakeTables() {
  Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    tables[0][i] = crc;
  }
  for (int k = 1; k < kSlices; ++k) {
    for (int i = 0; i < 256; ++i) {
      tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    }
  }
  return tables;
}
constexpr Tables kTables = MakeTables();

uint32_t Load32(const uint8_t* bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, 4);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  return value;
}

uint32_t Spread(uint32_t word, int first_table) {
  return kTables[first_table][word & 0xFF] ^ kTables[first_table - 1][(word >> 8) & 0xFF] ^
         kTables[first_table - 2][(word >> 16) & 0xFF] ^ kTables[first_table - 3][word >> 24];
}

}  // namespace

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  crc = ~crc;
  const uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 16; p += 16, left -= 16) {
    crc =
        Spread(Load32(p) ^ crc, 15) ^ Spread(Load32(p + 4), 11) ^ Spread(Load32(p + 8), 7) ^ Spread(Load32(p + 12), 3);
  }
  for (; left > 0; ++p, --left) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
  return ~crc;
}

}  // namespace capture

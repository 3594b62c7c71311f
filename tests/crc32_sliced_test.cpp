// The sliced CRC-32 of the WebAssembly capture, run natively against zlib's:
// every length around the 16-byte slices, at every alignment, and continued
// over pieces as the capture continues it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "capture/crc32.h"

namespace {

uint32_t ZlibCrc(uint32_t crc, std::span<const uint8_t> bytes) {
  return static_cast<uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::vector<uint8_t> RandomBytes(std::size_t count) {
  std::mt19937 random(1999);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

TEST(SlicedCrc32, SameAsZlibForEveryLengthAndAlignment) {
  const std::vector<uint8_t> bytes = RandomBytes(64 + 16);
  for (std::size_t start = 0; start < 16; ++start) {
    for (std::size_t length = 0; length <= 64; ++length) {
      const auto piece = std::span<const uint8_t>(bytes).subspan(start, length);
      ASSERT_EQ(capture::Crc32(0, piece), ZlibCrc(0, piece)) << "start " << start << ", length " << length;
    }
  }
}

TEST(SlicedCrc32, ContinuesOverPiecesOfAFrame) {
  const std::vector<uint8_t> frame = RandomBytes(64000);
  const std::span<const uint8_t> all(frame);
  EXPECT_EQ(capture::Crc32(0, all), ZlibCrc(0, all));
  uint32_t crc = 0;
  for (std::size_t at = 0, size = 1; at < frame.size(); at += size, size = size * 3 + 1) {
    crc = capture::Crc32(crc, all.subspan(at, std::min(size, frame.size() - at)));
  }
  EXPECT_EQ(crc, ZlibCrc(0, all));
  // "123456789", the check value of this CRC.
  const std::vector<uint8_t> check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(capture::Crc32(0, check), 0xCBF43926u);
}

}  // namespace

// CRC-32 by libdeflate, which folds with the CPU's carry-less multiply: the
// capture checks 64000 bytes a frame, about 850 MB a show.
#include "capture/crc32.h"

#include <libdeflate.h>

namespace capture {

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

}  // namespace capture

// Builds small ProTracker modules in memory for tests: 31 instrument slots
// (only the first has a sample), an order list, patterns of 64 rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct ModCell {
  int pattern = 0;
  int row = 0;
  int channel = 0;
  uint16_t period = 0;  // 428: C-2
  uint8_t sample = 0;   // 1..31, 0: none
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct ModBuilder {
  std::string signature = "M.K.";
  int channels = 4;
  std::vector<uint8_t> orders = {0};  // the song, one pattern number a position
  uint8_t restart = 0x7F;
  uint16_t sample_words = 32;  // length of sample 1 in 16-bit words
  std::vector<ModCell> cells;

  int Patterns() const { return *std::max_element(orders.begin(), orders.end()) + 1; }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> bytes(1084, 0);
    const std::string title = "test module";
    std::copy(title.begin(), title.end(), bytes.begin());
    // Sample 1: a square wave at full volume, no loop (loop length 1 word).
    uint8_t* sample = bytes.data() + 20;
    sample[22] = static_cast<uint8_t>(sample_words >> 8);
    sample[23] = static_cast<uint8_t>(sample_words);
    sample[25] = 64;
    sample[29] = 1;
    for (int i = 1; i < 31; ++i) bytes[20 + 30 * i + 29] = 1;
    bytes[950] = static_cast<uint8_t>(orders.size());
    bytes[951] = restart;
    std::copy(orders.begin(), orders.end(), bytes.begin() + 952);
    std::copy(signature.begin(), signature.begin() + std::min<size_t>(signature.size(), 4), bytes.begin() + 1080);

    const size_t pattern_bytes = 64u * 4u * static_cast<size_t>(channels);
    bytes.resize(1084 + pattern_bytes * static_cast<size_t>(Patterns()), 0);
    for (const ModCell& c : cells) {
      uint8_t* cell = bytes.data() + 1084 + pattern_bytes * c.pattern + (c.row * channels + c.channel) * 4;
      cell[0] = static_cast<uint8_t>((c.sample & 0xF0) | (c.period >> 8));
      cell[1] = static_cast<uint8_t>(c.period);
      cell[2] = static_cast<uint8_t>((c.sample & 0x0F) << 4 | (c.effect & 0x0F));
      cell[3] = c.param;
    }
    for (int i = 0; i < sample_words * 2; ++i) bytes.push_back(static_cast<uint8_t>((i / 8) % 2 ? 0x40 : 0xC0));
    return bytes;
  }
};

}  // namespace test_support

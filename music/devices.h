// The sound kit's table of sound devices, in detection order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace music {

// SetupQuestions bits.
inline constexpr uint8_t kAskPort = 1;
// Each question is a separate bit, so a device's set is their bitwise or: IRQ and DMA together are
// 6.
inline constexpr uint8_t kAskIrq = 2;
inline constexpr uint8_t kAskDma = 4;
inline constexpr uint8_t kAskMixingRate = 8;
inline constexpr uint8_t kAskOutputMode = 16;

// OutputMode and SupportedModes bits.
inline constexpr uint16_t kModeMono = 1;
// Channel and sample-width bits combine in one word; stereo with 16-bit is 2 | 8 = 10.
inline constexpr uint16_t kModeStereo = 2;
inline constexpr uint16_t kMode8Bit = 4;
inline constexpr uint16_t kMode16Bit = 8;

struct SoundDevice {
  // CardType n is element n - 1. Rows with fewer than five models leave the rest as empty views,
  // so card_count bounds the valid ones.
  std::array<std::string_view, 5> card_names;  // CardType 1, 2, ...
  uint8_t card_count;
  int16_t start_port, start_irq, start_dma;  // before detection; -1: none
  // Unused places at the end are 0, so read only the first port_count entries.
  std::array<uint16_t, 6> ports_offered;
  uint8_t port_count;
  uint8_t setup_questions;
  uint16_t supported_modes;
};

inline constexpr uint8_t kAllQuestions = kAskPort | kAskIrq | kAskDma | kAskMixingRate | kAskOutputMode;
inline constexpr uint16_t kAllModes = kModeMono | kModeStereo | kMode8Bit | kMode16Bit;
// Sizes the table: a sixth row would not compile, while a missing one would silently become an
// empty device. Valid indices are 0 to 4.
inline constexpr int kDeviceCount = 5;
// Index of the "No Sound" row, which has no ports, questions or modes. It is written out by hand,
// so it must change if rows are added before it or reordered.
inline constexpr int kNoSoundDevice = 4;

// clang-format off
inline constexpr std::array<SoundDevice, kDeviceCount> kSoundDevices{{
  //  card models                                                        count  port    irq dma  ports offered                                       n  questions                  modes
  {{"Gravis UltraSound (GF1 hardware mixing)"},                             1, 0x220,  0,  0, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, 6, kAskPort | kAskOutputMode, kModeMono | kModeStereo | kMode16Bit},
  {{"Pro Audio Spectrum", "Pro Audio Spectrum plus", "Pro Audio Spectrum 16"}, 3, 0x388, 15,  5, {0x388, 0x384, 0x38C, 0x288},             4, kAllQuestions,             kAllModes},
  {{"Windows Sound System (Crystal/Analog CODEC)"},                         1, 0x530,  9,  3, {0x530, 0x604, 0xE80, 0xF40},             4, kAllQuestions,             kAllModes},
  {{"Sound Blaster 1.0 or clone (DSP v1.xx)", "Sound Blaster 1.5 (DSP v2.00)", "Sound Blaster 2.0 (DSP v2.01)",
    "Sound Blaster Pro (DSP v3.xx)", "Sound Blaster 16 (DSP v4.00+)"},      5, 0x220,  5,  1, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, 6, kAllQuestions,             kAllModes},
  {{"No Sound"},                                                            1,    -1, -1, -1, {},                                       0, 0,                         0},
}};
// clang-format on

}  // namespace music

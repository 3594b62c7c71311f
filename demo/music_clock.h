// The show's clock is the music: the PlayInfo snapshot and the two beat
// events, the white flash and the shout word that jumps on every beat row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "music/sound_kit.h"
#include "platform/core/runtime.h"

namespace demo {

// Rows 8k + 4: one beat every eight rows, offset by four.
inline constexpr std::array<uint8_t, 8> kBeatRows{4, 12, 20, 28, 36, 44, 52, 60};

struct BeatWordPosition {
  int16_t x = 0;
  int16_t y = 0;
};

struct MusicClock {
  // Zeros until the first read: the first frame sees position 0, row 0.
  music::PlayInfo play_info{0, 0, 0, 0, 0, 0, 0, 0, nullptr};
  BeatWordPosition beat_word_position;
};

bool IsBeatRow(uint16_t row);

// Refreshes the snapshot from the player (its status result is ignored).
void ReadPlayInfo(MusicClock& clock, music::SoundKitState& sound);

// Step 1 of the shout word: on a beat row of the current snapshot (not read
// anew) a new place, x from Random(319 - 8n) first, then y from Random(191).
void MoveBeatWordOnBeat(MusicClock& clock, platform::Random& random, uint8_t n);

}  // namespace demo

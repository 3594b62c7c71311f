// The PlayInfo snapshot and the beat-row rules.
#include "demo/music_clock.h"

#include <algorithm>

namespace demo {

bool IsBeatRow(uint16_t row) {
  return std::any_of(kBeatRows.begin(), kBeatRows.end(), [row](uint8_t beat) { return beat == row; });
}

void ReadPlayInfo(MusicClock& clock, music::SoundKitState& sound) {
  const music::PlayInfo* info = nullptr;
  music::GetPlayInfo(sound, info);
  clock.play_info = *info;
}

void MoveBeatWordOnBeat(MusicClock& clock, platform::Random& random, uint8_t n) {
  if (!IsBeatRow(clock.play_info.song_row)) return;
  // The range comes from n, not from the text: the callers pass its length.
  clock.beat_word_position.x = static_cast<int16_t>(platform::RandomBelow(random, static_cast<uint16_t>(319 - 8 * n)));
  clock.beat_word_position.y = static_cast<int16_t>(platform::RandomBelow(random, 191));
}

}  // namespace demo

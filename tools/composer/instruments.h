// The module's instruments: every sound is synthesised here, none is taken
// from elsewhere. Slot numbers are the ones the score uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace composer {

struct Instrument {
  std::string name;
  std::vector<int8_t> data;
  int volume = 64;
  std::size_t loop_start = 0;
  std::size_t loop_length = 0;
  // Semitones the score's notes move so the sample sounds as written: a
  // sample rendered at a lower rate (it has little treble to lose) plays
  // on a lower note.
  int note_shift = 0;
};

constexpr int kInstrumentSlots = 31;

// Renders all instruments; slot n of the score is element n - 1.
std::array<Instrument, kInstrumentSlots> BuildInstruments();

}  // namespace composer

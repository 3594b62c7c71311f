// ProTracker "M.K." module layout: cells, patterns and the file writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruments.h"

namespace composer {

constexpr int kChannels = 4;
constexpr int kRows = 64;

struct Cell {
  int period = 0;
  int instrument = 0;
  int effect = 0;
  int param = 0;
};

using Pattern = std::array<std::array<Cell, kChannels>, kRows>;

// Reads one tracker cell such as "A-2 08 C30"; "..." or "---" leave a field
// empty and "." is an empty cell. Throws std::invalid_argument on bad text.
Cell ParseCell(std::string_view text);
int PeriodOfNote(std::string_view note);
// The period of the note semitones above (below, if negative) the one with
// the given period. Throws std::invalid_argument outside C-1 to B-3.
int ShiftPeriod(int period, int semitones);

struct Module {
  std::string title;
  std::array<Instrument, kInstrumentSlots> instruments;
  std::vector<Pattern> patterns;
  std::vector<uint8_t> order;
};

std::vector<uint8_t> WriteModule(const Module& module);

}  // namespace composer

// The score: one-bar phrases written as tracker text, and the arrangement
// that lays four bars a channel into each of the 25 patterns.
#pragma once

#include <array>
#include <vector>

#include "module.h"

namespace composer {

constexpr int kPositions = 25;

// note_shift[n - 1]: semitones every note of instrument n moves (see
// Instrument::note_shift).
std::vector<Pattern> BuildPatterns(const std::array<int, kInstrumentSlots>& note_shift);

}  // namespace composer

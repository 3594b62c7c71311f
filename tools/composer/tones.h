// Tuned sounds, rendered so that note A-2 sounds the pitch named below.
#pragma once

#include <cstddef>
#include <vector>

#include "synth.h"

namespace composer {

struct LoopedTone {
  Signal signal;
  std::size_t loop_start = 0;
  std::size_t loop_length = 0;
};

enum class Wave { kSaw, kSquare };

// One setting of the 303's filter: the cutoff the envelope decays to, the
// cutoff it starts from, the resonance (4 whistles on its own), the level into the filter (the lower,
// the less the filter's own saturation tames the resonance) and the drive
// of the saturation after it (1 is gentle, 5 is hard).
struct AcidFilter {
  double base_hz, top_hz, resonance, input, drive;
};
// A 303-style note on A2: oscillator through the resonant low-pass with a
// filter envelope decaying from top_hz to base_hz, then saturated.
Signal RenderAcid(Wave wave, const AcidFilter& filter);
// A looped chord pad; notes in Hz, each as three detuned saws, the loop
// loop_s long at rate_hz (a dark pad needs only a low rate).
LoopedTone RenderPad(const std::vector<double>& notes_hz, double cutoff_hz, double loop_s, double rate_hz);
// The opening: one chord a bar, fading in while the filter opens, as one
// long sample at rate_hz.
Signal RenderSwell(const std::vector<std::vector<double>>& chords_hz, double bar_s, double rate_hz);
// Looped leads on A4: a plain square and a detuned saw.
LoopedTone RenderSquareLead();
LoopedTone RenderSawLead();
// A power-chord stab on A3 with a falling filter.
Signal RenderStab();

}  // namespace composer

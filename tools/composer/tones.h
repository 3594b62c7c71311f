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

// A 303-style note on A2: oscillator through the resonant low-pass with a
// decaying filter envelope that starts 4.5 times above base_hz, then
// driven into saturation by drive (1 is gentle, 5 is hard).
Signal RenderAcid(Wave wave, double base_hz, double drive);
// A looped chord pad; notes in Hz, each as three detuned saws.
LoopedTone RenderPad(const std::vector<double>& notes_hz, double cutoff_hz);
// The opening: one chord a bar, fading in while the filter opens, as one
// long sample played on A-2.
Signal RenderSwell(const std::vector<std::vector<double>>& chords_hz, double bar_s);
// Looped leads on A4: a plain square and a detuned saw.
LoopedTone RenderSquareLead();
LoopedTone RenderSawLead();
// A power-chord stab on A3 with a falling filter.
Signal RenderStab();

}  // namespace composer

// Small signal-processing kit for the composer: oscillators, filters,
// envelopes and the conversion of a rendered sound to an 8-bit sample.
#pragma once

#include <cstdint>
#include <vector>

#include "biquad.h"

namespace composer {

using Signal = std::vector<double>;

// Amiga playback rate of a ProTracker period (PAL clock).
constexpr double kPalClock = 7093789.2;
constexpr double RateOfPeriod(int period) { return kPalClock / (2.0 * period); }
// Drums are rendered for note A-3 (period 127), tuned sounds for A-2 (254).
constexpr double kDrumRate = RateOfPeriod(127);
constexpr double kToneRate = RateOfPeriod(254);
constexpr double kPi = 3.14159265358979323846;

// Deterministic white noise (a plain LCG, so every build renders alike).
struct Noise {
  uint32_t state = 0x1999u;
  double Next();
};

// One biquad section (low-pass, high-pass or band-pass).
using dsp::Biquad;
Biquad LowPass(double cutoff_hz, double q, double rate_hz);
Biquad HighPass(double cutoff_hz, double q, double rate_hz);
Biquad BandPass(double centre_hz, double q, double rate_hz);

// Four one-pole stages with resonant feedback, saturating at the input.
struct Ladder {
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  double Step(double x, double cutoff_hz, double resonance, double rate_hz);
};

// Band-limited sawtooth and square by polynomial step correction.
double PolyBlep(double phase, double step);
double SawAt(double phase, double step);
double SquareAt(double phase, double step);

double Decay(double t_s, double time_to_minus40db_s);
void Apply(Signal& signal, double (*shape)(double t, double length), double rate_hz);
void FadeEdges(Signal& signal, double rate_hz, double fade_in_s, double fade_out_s);
void RemoveDc(Signal& signal, double rate_hz, double cutoff_hz = 15.0);
void Normalise(Signal& signal, double peak = 1.0);
// Normalises, then saturates with tanh: a denser sound at the same peak.
void Saturate(Signal& signal, double drive);
Signal Resample(const Signal& signal, double from_hz, double to_hz);

// Full-scale signed 8-bit conversion, rounding to nearest.
std::vector<int8_t> ToSample(const Signal& signal);

}  // namespace composer

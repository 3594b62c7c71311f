// Acid bass, pads, leads and the stab.
#include "tones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace composer {

namespace {

// Builds tuned sounds in two ways. Looped tones come from RenderPeriodic, which adds sines that
// each fit a whole number of cycles into the loop; its callers turn pitches into such counts with
// CyclesIn. One-shot sounds run oscillators through a Ladder sample by sample, apply an envelope,
// then saturate and tidy the result. The acid note and the stab do this at kFastRate, so that
// fewer harmonics from the tanh stages fold back, and Resample brings them down to kToneRate.
constexpr int kOversample = 4;
constexpr double kFastRate = kToneRate * kOversample;

struct Voice {
  uint64_t cycles_per_loop;
  double gain;
};

// Gain of a second-order Butterworth low-pass, applied per harmonic so that no filter state
// disturbs the loop: 0.71 at the cutoff, 0.24 an octave above.
double Butterworth2(double hz, double cutoff_hz) {
  const double r = hz / cutoff_hz;
  return 1.0 / std::sqrt(1.0 + r * r * r * r);
}

// Sums the harmonics of every voice from one sine table one loop long, so
// the loop is exactly periodic and its seam cannot click.
LoopedTone RenderPeriodic(const std::vector<Voice>& voices, std::size_t loop_length, Wave wave,
                          double cutoff_hz, double attack_s, double drive, double rate_hz = kToneRate) {
  Signal table(loop_length);
  for (std::size_t i = 0; i < loop_length; ++i) {
    table[i] = std::sin(2.0 * kPi * static_cast<double>(i) / static_cast<double>(loop_length));
  }
  const auto attack = static_cast<std::size_t>(attack_s * rate_hz);
  // The loop starts within this many samples after the attack.
  const std::size_t search = std::min<std::size_t>(loop_length, 512);
  // Leaves a whole loop after any start the search can choose.
  Signal s(attack + search + loop_length, 0.0);
  // The fixed seed gives the same phases on every render; scattering them keeps the harmonics from
  // peaking together.
  Noise phases{0x9ad5u};
  const double loop_s = static_cast<double>(loop_length) / rate_hz;
  for (const Voice& v : voices) {
    // Only the break ends this loop, so a voice needs at least one cycle per loop; with 0, hz
    // would never rise.
    for (uint64_t h = 1;; ++h) {
      const double hz = static_cast<double>(v.cycles_per_loop * h) / loop_s;
      if (hz > 0.45 * rate_hz) break;
      const double odd_only = (wave == Wave::kSquare && h % 2 == 0) ? 0.0 : 1.0;
      const double gain = v.gain * odd_only * Butterworth2(hz, cutoff_hz) / static_cast<double>(h);
      // Drawn before the quiet harmonics are skipped, so that skipping one leaves the phases of
      // later ones unchanged.
      const auto offset = static_cast<uint64_t>((phases.Next() + 1.0) * 0.5 * static_cast<double>(loop_length));
      if (gain < 1e-4) continue;
      // The table holds one cycle, so a harmonic with n cycles per loop moves n entries a sample.
      // Whole steps need no interpolation and return to the same entry after loop_length samples.
      const uint64_t step = (v.cycles_per_loop * h) % loop_length;
      uint64_t index = offset % loop_length;
      for (double& out : s) {
        out += gain * table[index];
        index += step;
        if (index >= loop_length) index -= loop_length;
      }
    }
  }
  // tanh depends on the current sample alone, so the signal still repeats exactly.
  Saturate(s, drive);
  for (std::size_t i = 0; i < attack; ++i) {
    s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(attack));
  }
  Normalise(s);
  // Start the loop on the even sample nearest to zero soon after the
  // attack; any start works, as the signal repeats exactly after it.
  std::size_t start = attack + (attack % 2);
  // Steps of two keep the start even, as ProTracker counts loop points in two-byte words.
  for (std::size_t i = start; i < attack + search; i += 2) {
    if (std::abs(s[i]) < std::abs(s[start])) start = i;
  }
  s.resize(start + loop_length);
  return {s, start, loop_length};
}

// Rounds pitch to the nearest whole cycle, so a loop of one second tunes in steps of 1 Hz.
uint64_t CyclesIn(double hz, std::size_t loop_length, double rate_hz = kToneRate) {
  return static_cast<uint64_t>(std::llround(hz * static_cast<double>(loop_length) / rate_hz));
}

}  // namespace

Signal RenderAcid(Wave wave, const AcidFilter& filter) {
  constexpr double kNote_hz = 110.0;
  constexpr double kLength_s = 0.5;
  Signal s(static_cast<std::size_t>(kLength_s * kFastRate));
  Ladder ladder;
  Biquad low_cut = HighPass(55.0, 0.7, kFastRate);
  const double step = kNote_hz / kFastRate;
  // The cutoff starts at base_hz * (1 + depth), which is top_hz. From 2000 down to 200 Hz, depth
  // is 9 and the cutoff is about 862 Hz after 0.11 s.
  const double depth = filter.top_hz / filter.base_hz - 1.0;
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kFastRate;
    const double osc = wave == Wave::kSaw ? SawAt(phase, step) : 0.8 * SquareAt(phase, step);
    phase = std::fmod(phase + step, 1.0);
    const double cutoff = filter.base_hz * (1.0 + depth * std::exp(-t / 0.11));
    // Decay starts at 1, so the level does not jump at 0.15 s; it reaches -40 dB at 0.48 s, just
    // before the end.
    const double amp = t < 0.15 ? 1.0 : Decay(t - 0.15, 0.33);
    s[i] = low_cut.Step(ladder.Step(filter.input * osc, cutoff, filter.resonance, kFastRate)) * amp;
  }
  // Saturating before Resample lets its low-pass remove the new harmonics above the lower rate's
  // range. The last Normalise restores the peak that the steps between have changed.
  Saturate(s, filter.drive);
  s = Resample(s, kFastRate, kToneRate);
  RemoveDc(s, kToneRate);
  FadeEdges(s, kToneRate, 0.002, 0.02);
  Normalise(s);
  return s;
}

LoopedTone RenderPad(const std::vector<double>& notes_hz, double cutoff_hz, double loop_s, double rate_hz) {
  // Clearing the lowest bit makes the loop length even.
  const auto loop_length = static_cast<std::size_t>(loop_s * rate_hz) & ~std::size_t{1};
  std::vector<Voice> voices;
  for (double hz : notes_hz) {
    const uint64_t centre = CyclesIn(hz, loop_length, rate_hz);
    // At least one cycle, so the three saws never merge. At 220 Hz in a 2 s loop, 1.54 rounds to
    // 2, giving 438, 440 and 442 cycles. The note must have more cycles than the spread, as the
    // counts are unsigned.
    const auto spread = std::max<uint64_t>(1, CyclesIn(hz * 0.0035, loop_length, rate_hz));
    voices.push_back({centre - spread, 0.8});
    voices.push_back({centre, 1.0});
    voices.push_back({centre + spread, 0.8});
  }
  return RenderPeriodic(voices, loop_length, Wave::kSaw, cutoff_hz, 0.06, 2.2, rate_hz);
}

LoopedTone RenderSquareLead() {
  const auto loop_length = static_cast<std::size_t>(kToneRate) & ~std::size_t{1};
  return RenderPeriodic({{CyclesIn(440.0, loop_length), 1.0}}, loop_length, Wave::kSquare, 3500.0,
                        0.004, 1.2);
}

LoopedTone RenderSawLead() {
  const auto loop_length = static_cast<std::size_t>(kToneRate) & ~std::size_t{1};
  // The loop lasts about a second, so two cycles either way are about 2 Hz of detune, and half the
  // count is an octave below.
  const uint64_t centre = CyclesIn(440.0, loop_length);
  return RenderPeriodic({{centre - 2, 0.7}, {centre, 1.0}, {centre + 2, 0.7}, {centre / 2, 0.5}},
                        loop_length, Wave::kSaw, 4200.0, 0.006, 1.8);
}

Signal RenderSwell(const std::vector<std::vector<double>>& chords_hz, double bar_s, double rate_hz) {
  constexpr std::array kDetune{0.996, 1.0, 1.004};
  const auto bar_length = static_cast<std::size_t>(bar_s * rate_hz);
  Signal s(bar_length * chords_hz.size());
  // Sized from the first chord, so there must be one, and later chords need at least as many
  // notes. Phases carry over between bars, so a chord change causes no phase jump.
  std::vector<double> phases(chords_hz.front().size() * kDetune.size(), 0.0);
  Ladder ladder;
  const double length_s = static_cast<double>(s.size()) / rate_hz;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate_hz;
    const std::vector<double>& chord = chords_hz[i / bar_length];
    double osc = 0;
    for (std::size_t v = 0; v < phases.size(); ++v) {
      // Three saws share a note: v = 4 is the second note at detune 1.0.
      const double step = chord[v / kDetune.size()] * kDetune[v % kDetune.size()] / rate_hz;
      osc += SawAt(phases[v], step);
      phases[v] = std::fmod(phases[v] + step, 1.0);
    }
    // The cutoff opens from 200 Hz to 3.6 kHz; the level rises over 3.5 s.
    const double cutoff = 200.0 * std::pow(18.0, t / length_s);
    const double level = t < 3.5 ? 0.5 - 0.5 * std::cos(kPi * t / 3.5) : 1.0;
    s[i] = ladder.Step(0.15 * osc, cutoff, 1.0, rate_hz) * level;
  }
  RemoveDc(s, rate_hz);
  Saturate(s, 1.6);
  // No fade-in is needed, as level already starts at 0.
  FadeEdges(s, rate_hz, 0.0, 0.03);
  return s;
}

Signal RenderStab() {
  constexpr std::array kNotes_hz{220.0, 329.63, 440.0};
  constexpr std::array kDetune{0.994, 1.006};
  constexpr double kLength_s = 0.5;
  Signal s(static_cast<std::size_t>(kLength_s * kFastRate));
  std::array<double, kNotes_hz.size() * kDetune.size()> phases{};
  Ladder ladder;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kFastRate;
    double osc = 0;
    // p visits the oscillators in the same order for every sample, so each keeps its own phase.
    std::size_t p = 0;
    for (double hz : kNotes_hz) {
      for (double d : kDetune) {
        const double step = hz * d / kFastRate;
        osc += SawAt(phases[p], step);
        phases[p] = std::fmod(phases[p] + step, 1.0);
        ++p;
      }
    }
    const double cutoff = 500.0 + 4200.0 * std::exp(-t / 0.07);
    // Decay is still about 0.02 at the end, which the closing fade takes to zero.
    s[i] = ladder.Step(0.25 * osc, cutoff, 1.6, kFastRate) * Decay(t, 0.6);
  }
  Saturate(s, 4.0);
  s = Resample(s, kFastRate, kToneRate);
  RemoveDc(s, kToneRate);
  FadeEdges(s, kToneRate, 0.001, 0.03);
  Normalise(s);
  return s;
}

}  // namespace composer

// Kick, snare, clap, hats, crash hit and tom, all from sines and noise.
#include "drums.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace composer {

namespace {

// The cast drops the fraction, so a length that isn't a whole number of samples comes out slightly
// short.
Signal Silence(double length_s, double rate_hz = kDrumRate) {
  return Signal(static_cast<std::size_t>(length_s * rate_hz), 0.0);
}

double Seconds(std::size_t i, double rate_hz = kDrumRate) { return static_cast<double>(i) / rate_hz; }

}  // namespace

Signal RenderKick(double rate_hz) {
  Signal s = Silence(0.42, rate_hz);
  // A constant seed in a local generator starts each render from the same state.
  Noise noise{0x4b1du};
  Biquad click_filter = BandPass(3500.0, 0.8, rate_hz);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(i, rate_hz);
    // The pitch falls from about 150 Hz to 45 Hz in the first 40 ms.
    const double hz = 45.0 + 110.0 * std::exp(-t / 0.016);
    // Phase is summed in cycles because the pitch moves: the sine of the current hz times t would
    // misplace it. At 16 ms hz is 45 + 110/e, about 85.
    phase += hz / rate_hz;
    const double body = std::sin(2.0 * kPi * phase) * Decay(t, 0.42);
    // The click fades linearly to nothing at 3 ms (half weight at 1.5 ms); after that neither
    // noise nor filter is stepped.
    const double click = t < 0.003 ? click_filter.Step(noise.Next()) * (1.0 - t / 0.003) : 0.0;
    // Driven hard: a dense, nearly square body that is loud at its peak.
    const double drive = 2.8 + 1.6 * std::exp(-t / 0.03);
    s[i] = std::tanh(drive * body + 0.8 * click);
  }
  // Normalise comes last because removing the offset and fading the ends both alter the peak.
  RemoveDc(s, rate_hz);
  FadeEdges(s, rate_hz, 0.0002, 0.01);
  Normalise(s);
  return s;
}

Signal RenderSnare() {
  Signal s = Silence(0.24);
  Noise noise{0x5a4eu};
  Biquad band = BandPass(2600.0, 0.6, kDrumRate);
  Biquad low = HighPass(700.0, 0.7, kDrumRate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(i);
    // The sweep is written as phase, so its pitch is the derivative, 190 - 80t: about 185 Hz at 60
    // ms.
    const double tone = std::sin(2.0 * kPi * (190.0 * t - 40.0 * t * t)) * Decay(t, 0.06) +
                        0.4 * std::sin(2.0 * kPi * 330.0 * t) * Decay(t, 0.04);
    const double hiss = low.Step(band.Step(noise.Next())) * Decay(t, 0.15);
    s[i] = 0.8 * tone + 1.5 * hiss;
  }
  RemoveDc(s, kDrumRate);
  FadeEdges(s, kDrumRate, 0.0005, 0.01);
  Normalise(s);
  return s;
}

Signal RenderClap() {
  Signal s = Silence(0.2);
  Noise noise{0xc1a9u};
  Biquad band = BandPass(1400.0, 1.1, kDrumRate);
  Biquad air = BandPass(2800.0, 1.5, kDrumRate);
  constexpr std::array kBurstStarts_s{0.0, 0.009, 0.018, 0.028};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(i);
    double env = 0;
    // Taking the maximum keeps overlapping bursts from adding up.
    for (double start : kBurstStarts_s) {
      if (t >= start) env = std::max(env, Decay(t - start, 0.012));
    }
    if (t >= kBurstStarts_s.back()) env = std::max(env, 0.7 * Decay(t - kBurstStarts_s.back(), 0.12));
    // One draw feeds both filters, so the two bands shape the same noise.
    const double n = noise.Next();
    // The envelope sits inside tanh: loud bursts flatten while the quiet tail stays nearly linear.
    s[i] = std::tanh(6.0 * (band.Step(n) + 0.5 * air.Step(n)) * env);
  }
  RemoveDc(s, kDrumRate);
  FadeEdges(s, kDrumRate, 0.0003, 0.01);
  Normalise(s);
  return s;
}

// length_s is the decay time, and the buffer is a quarter longer: 0.08 gives 0.1 s.
Signal RenderHat(double length_s) {
  // Six detuned square partials like an analogue hat, plus noise, high-passed.
  Signal s = Silence(length_s * 1.25);
  Noise noise{0x4a75u};
  Biquad high = HighPass(6000.0, 0.8, kDrumRate);
  Biquad high2 = HighPass(4000.0, 0.6, kDrumRate);
  constexpr std::array kPartials_hz{205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(i);
    double metal = 0;
    // Each partial is +1 or -1 by the half of its cycle; 205.3 sounds at 205.3 * 2.6, about 534
    // Hz.
    for (double hz : kPartials_hz) metal += std::fmod(hz * 2.6 * t, 1.0) < 0.5 ? 1.0 : -1.0;
    const double x = 0.12 * metal + noise.Next();
    // Decay is applied after tanh, so the saturation doesn't thin out as the hat fades.
    s[i] = std::tanh(6.0 * high2.Step(high.Step(x))) * Decay(t, length_s);
  }
  RemoveDc(s, kDrumRate);
  FadeEdges(s, kDrumRate, 0.0002, 0.008);
  Normalise(s);
  return s;
}

Signal RenderHit(double rate_hz) {
  // A kick under a long crash: the hit that opens a section.
  Signal kick = RenderKick(rate_hz);
  Signal s = Silence(1.9, rate_hz);
  Noise noise{0xc4a5u};
  Biquad high = HighPass(3000.0, 0.7, rate_hz);
  Biquad body = BandPass(5200.0, 0.5, rate_hz);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(i, rate_hz);
    const double n = noise.Next();
    const double crash = (high.Step(n) + 0.6 * body.Step(n)) * (0.35 * Decay(t, 1.8) + 0.65 * Decay(t, 0.35));
    // The kick ends at 0.42 s, well before the crash; both share rate_hz because they are mixed
    // index by index.
    const double k = i < kick.size() ? kick[i] : 0.0;
    s[i] = 0.75 * k + 0.9 * crash;
  }
  RemoveDc(s, rate_hz);
  FadeEdges(s, rate_hz, 0.0002, 0.05);
  Normalise(s);
  return s;
}

Signal RenderTom(double rate_hz) {
  Signal s = Silence(0.36, rate_hz);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(i, rate_hz);
    // The pitch falls from 210 Hz towards 150, passing about 172 at 50 ms.
    phase += (150.0 + 60.0 * std::exp(-t / 0.05)) / rate_hz;
    s[i] = std::tanh(1.3 * std::sin(2.0 * kPi * phase)) * Decay(t, 0.34);
  }
  RemoveDc(s, rate_hz);
  FadeEdges(s, rate_hz, 0.0005, 0.01);
  Normalise(s);
  return s;
}

}  // namespace composer

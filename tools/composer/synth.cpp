// Oscillators, filters and envelopes used to render the instruments.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace composer {

// Makes waveforms and noise one sample at a time, filters them and shapes whole signals before
// they become bytes. The oscillators hold no phase: the caller passes one in 0 to 1 with its step
// per sample and advances it. Noise, Ladder and the biquads carry state between calls, so samples
// go through in time order, with one object per stream. ToSample takes 1.0 as full scale, the peak
// Normalise leaves by default.
double Noise::Next() {
  state = state * 1664525u + 1013904223u;
  return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
}

namespace {

Biquad Normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
  return f;
}

struct Warp {
  double cos_w, alpha;
};

Warp WarpOf(double hz, double q, double rate_hz) {
  // Held below half the rate, w stays under pi and alpha positive; past that the sine turns
  // negative and the filter would be unstable.
  const double w = 2.0 * kPi * std::min(hz, 0.45 * rate_hz) / rate_hz;
  return {std::cos(w), std::sin(w) / (2.0 * q)};
}

}  // namespace

Biquad LowPass(double cutoff_hz, double q, double rate_hz) {
  const Warp k = WarpOf(cutoff_hz, q, rate_hz);
  return Normalised((1 - k.cos_w) / 2, 1 - k.cos_w, (1 - k.cos_w) / 2, 1 + k.alpha,
                    -2 * k.cos_w, 1 - k.alpha);
}

Biquad HighPass(double cutoff_hz, double q, double rate_hz) {
  const Warp k = WarpOf(cutoff_hz, q, rate_hz);
  return Normalised((1 + k.cos_w) / 2, -(1 + k.cos_w), (1 + k.cos_w) / 2, 1 + k.alpha,
                    -2 * k.cos_w, 1 - k.alpha);
}

Biquad BandPass(double centre_hz, double q, double rate_hz) {
  const Warp k = WarpOf(centre_hz, q, rate_hz);
  return Normalised(k.alpha, 0, -k.alpha, 1 + k.alpha, -2 * k.cos_w, 1 - k.alpha);
}

double Ladder::Step(double x, double cutoff_hz, double resonance, double rate_hz) {
  // The clamp keeps g at or below about 0.85, however high the cutoff sweeps.
  const double g = 1.0 - std::exp(-2.0 * kPi * std::min(cutoff_hz, 0.3 * rate_hz) / rate_hz);
  // The feedback takes the last output: a one-sample delay, harmless when
  // the filter runs oversampled.
  const double u = std::tanh(0.5 * x * (1.0 + 0.3 * resonance) - resonance * s4);
  // Each stage reads the value just updated before it, so the order matters and only the feedback
  // is late.
  s1 += g * (u - s1);
  s2 += g * (s1 - s2);
  s3 += g * (s2 - s3);
  s4 += g * (s3 - s4);
  return s4;
}

// Smooths a jump at the wrap. At phase 0 the plain saw is -1 and this returns -1, so SawAt gives
// 0; just before the wrap it is 1 - 1, also 0.
double PolyBlep(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double SawAt(double phase, double step) { return 2.0 * phase - 1.0 - PolyBlep(phase, step); }

double SquareAt(double phase, double step) {
  // Half a cycle on, the falling edge lands on phase 0, where PolyBlep expects its jump.
  const double half = std::fmod(phase + 0.5, 1.0);
  const double naive = phase < 0.5 ? 1.0 : -1.0;
  return naive + PolyBlep(phase, step) - PolyBlep(half, step);
}

double Decay(double t_s, double time_to_minus40db_s) {
  // 4.605 is ln 100, so the level is 0.01, or -40 dB, when t_s reaches the given time.
  return std::exp(-4.605 * t_s / time_to_minus40db_s);
}

void Apply(Signal& signal, double (*shape)(double t, double length), double rate_hz) {
  const double length = static_cast<double>(signal.size()) / rate_hz;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    signal[i] *= shape(static_cast<double>(i) / rate_hz, length);
  }
}

void FadeEdges(Signal& signal, double rate_hz, double fade_in_s, double fade_out_s) {
  const auto in = static_cast<std::size_t>(fade_in_s * rate_hz);
  const auto out = static_cast<std::size_t>(fade_out_s * rate_hz);
  for (std::size_t i = 0; i < in && i < signal.size(); ++i) {
    signal[i] *= static_cast<double>(i) / static_cast<double>(in);
  }
  for (std::size_t i = 0; i < out && i < signal.size(); ++i) {
    signal[signal.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
  }
}

void RemoveDc(Signal& signal, double rate_hz, double cutoff_hz) {
  const double r = std::exp(-2.0 * kPi * cutoff_hz / rate_hz);
  double x1 = 0, y1 = 0;
  for (double& v : signal) {
    const double y = v - x1 + r * y1;
    // v is a reference, so the input is saved before y overwrites it.
    x1 = v;
    y1 = y;
    v = y;
  }
}

void Normalise(Signal& signal, double peak) {
  double top = 0;
  for (double v : signal) top = std::max(top, std::abs(v));
  // Silence stays as it is, avoiding a division by zero.
  if (top <= 0) return;
  for (double& v : signal) v *= peak / top;
}

void Saturate(Signal& signal, double drive) {
  // Normalising first makes drive act alike on loud and quiet input: with drive 1.6, a level of
  // 0.5 ends near 0.72.
  Normalise(signal);
  for (double& v : signal) v = std::tanh(drive * v);
  Normalise(signal);
}

Signal Resample(const Signal& signal, double from_hz, double to_hz) {
  // Anti-alias with two low-pass sections, then linear interpolation.
  Signal filtered = signal;
  if (to_hz < from_hz) {
    // These two Q values make the pair a fourth-order Butterworth filter.
    Biquad a = LowPass(0.42 * to_hz, 0.54, from_hz), b = LowPass(0.42 * to_hz, 1.31, from_hz);
    for (double& v : filtered) v = b.Step(a.Step(v));
  }
  const auto count = static_cast<std::size_t>(static_cast<double>(signal.size()) * to_hz / from_hz);
  Signal out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double at = static_cast<double>(i) * from_hz / to_hz;
    const auto j = static_cast<std::size_t>(at);
    const double frac = at - static_cast<double>(j);
    const double next = j + 1 < filtered.size() ? filtered[j + 1] : 0.0;
    out[i] = filtered[j] * (1.0 - frac) + next * frac;
  }
  return out;
}

std::vector<int8_t> ToSample(const Signal& signal) {
  std::vector<int8_t> out(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double v = std::round(signal[i] * 127.0);
    // Clamped before the cast, as converting an out-of-range double is undefined.
    out[i] = static_cast<int8_t>(std::clamp(v, -128.0, 127.0));
  }
  return out;
}

}  // namespace composer

// BS.1770 loudness and the true peak.
#include "loudness.h"

#include <algorithm>
#include <cmath>

#include "tools/composer/biquad.h"

namespace music_loudness {
namespace {

// Integrated filters and squares each side, cuts the sum into overlapping blocks, and averages the
// power of those that pass two gates. The second gate depends on the mean of the blocks that
// passed the first, so the order is fixed. TruePeakDb works on the unfiltered samples and shares
// nothing with that path but kPi.
constexpr double kPi = 3.14159265358979323846;

using dsp::Biquad;

// The two stages of the K-weighting, designed for any rate from the
// standard's analogue prototypes: a +4 dB shelf above 1.7 kHz and a
// high-pass at 38 Hz.
Biquad Shelf(double rate_hz) {
  // The tangent pre-warps the corner so that it stays at the same frequency at any rate. The gain
  // is 1 at DC and vh, about 1.585, at the top.
  const double k = std::tan(kPi * 1681.974450955533 / rate_hz), q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(double rate_hz) {
  const double k = std::tan(kPi * 38.13547087602444 / rate_hz), q = 0.5003270373238773;
  const double a0 = 1.0 + k / q + k * k;
  // The numerator sums to zero, which blocks DC. It is not divided by a0, so the top gain is a0:
  // about 1.005, or 0.05 dB, at 44.1 kHz.
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

std::vector<double> Weighted(const std::vector<float>& x, double rate_hz) {
  Biquad shelf = Shelf(rate_hz), high = HighPass(rate_hz);
  std::vector<double> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double y = high.Step(shelf.Step(x[i]));
    out[i] = y * y;
  }
  return out;
}

// Silence gets -200 because log10(0) has no finite value; that lies below the absolute gate.
double Lufs(double mean_square) { return mean_square > 0 ? -0.691 + 10.0 * std::log10(mean_square) : -200.0; }

}  // namespace

double Integrated(const std::vector<float>& left, const std::vector<float>& right, double rate_hz) {
  const std::vector<double> l = Weighted(left, rate_hz), r = Weighted(right, rate_hz);
  // At 44100 Hz a block is 17640 samples and the hop 4410.
  const auto block = static_cast<std::size_t>(0.4 * rate_hz), hop = block / 4;
  const std::size_t n = std::min(l.size(), r.size());
  // Running sums, so each block costs two subtractions.
  std::vector<double> sum(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + l[i] + r[i];
  std::vector<double> blocks;
  // Only full blocks count, so a span shorter than 400 ms yields none and reads -70.
  for (std::size_t at = 0; at + block <= n; at += hop) {
    const double power = (sum[at + block] - sum[at]) / static_cast<double>(block);
    if (Lufs(power) > -70.0) blocks.push_back(power);
  }
  if (blocks.empty()) return -70.0;
  // Powers are averaged, not decibels: 0.01 and 0.1 give 0.055, or -13.3 LUFS, which puts the
  // relative gate at -23.3.
  double mean = 0;
  for (double p : blocks) mean += p;
  mean /= static_cast<double>(blocks.size());
  const double gate = Lufs(mean) - 10.0;
  double gated = 0;
  std::size_t kept = 0;
  for (double p : blocks) {
    if (Lufs(p) > gate) {
      gated += p;
      ++kept;
    }
  }
  return Lufs(gated / static_cast<double>(std::max<std::size_t>(kept, 1)));
}

double TruePeakDb(const std::vector<float>& left, const std::vector<float>& right) {
  // A 48-tap windowed sinc for each of the three points between samples.
  constexpr int kPhases = 4, kHalf = 12;
  // Row 0 stays unset and unread, since phase 0 is the sample itself.
  double table[kPhases][2 * kHalf];
  for (int p = 1; p < kPhases; ++p) {
    for (int t = 0; t < 2 * kHalf; ++t) {
      // Distance from tap t to the point p/4 after sample i. Tap 11 is sample i, which is why the
      // loop below reads i + t - 11.
      const double x = static_cast<double>(t - kHalf + 1) - static_cast<double>(p) / kPhases;
      const double window = 0.5 + 0.5 * std::cos(kPi * x / (kHalf + 1));
      table[p][t] = (std::abs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x)) * window;
    }
  }
  double peak = 0;
  for (const std::vector<float>* side : {&left, &right}) {
    const std::vector<float>& s = *side;
    const auto n = static_cast<long>(s.size());
    for (long i = 0; i < n; ++i) {
      peak = std::max(peak, static_cast<double>(std::abs(s[static_cast<std::size_t>(i)])));
      for (int p = 1; p < kPhases; ++p) {
        double v = 0;
        for (int t = 0; t < 2 * kHalf; ++t) {
          const long j = i + t - kHalf + 1;
          // Samples beyond either end count as silence.
          if (j >= 0 && j < n) v += table[p][t] * s[static_cast<std::size_t>(j)];
        }
        peak = std::max(peak, std::abs(v));
      }
    }
  }
  return peak > 0 ? 20.0 * std::log10(peak) : -200.0;
}

}  // namespace music_loudness

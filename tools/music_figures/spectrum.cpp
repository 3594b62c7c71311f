// FFT-based spectra and the harmonic comparison behind the resonant peak.
#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace music_spectrum {

namespace {

// Measures sound in two ways. For long signals PowerSpectrum adds up windowed FFT blocks,
// BandPower sums a range of their bins, and ThirdOctaves sets each band against the total. For a
// short note ResonantPeak skips the FFT and compares harmonics, measured at their exact
// frequencies, with those of a synthetic saw. The FFT works in place and needs a length that is a
// power of two.
void Fft(std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  // `j` is `i` with its bits reversed; swapping only when i < j moves each pair once. With n = 8,
  // 1 trades with 4 and 3 with 6.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> turn = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
        w *= turn;
      }
    }
  }
}

double Hann(std::size_t i, std::size_t n) {
  return 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n));
}

double Db(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -200.0; }

// Amplitudes of the harmonics of note_hz below 0.45 of the rate in a Hann-windowed span.
std::vector<double> Harmonics(const std::vector<double>& x, double rate_hz, double note_hz) {
  std::vector<double> out;
  for (int h = 1; h * note_hz < 0.45 * rate_hz; ++h) {
    // Correlating directly hits h × note_hz even where no FFT bin lies. The sum is not normalised,
    // so only ratios between harmonics mean anything.
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sum += x[i] * Hann(i, x.size()) * std::polar(1.0, -2.0 * M_PI * h * note_hz * static_cast<double>(i) / rate_hz);
    }
    out.push_back(std::abs(sum));
  }
  return out;
}

}  // namespace

// Samples after the last whole block are ignored, and a signal shorter than one block gives all
// zeros. Blocks are summed, not averaged, so power grows with length.
std::vector<double> PowerSpectrum(const std::vector<float>& signal) {
  std::vector<double> power(kFftSize / 2, 0.0);
  for (std::size_t start = 0; start + kFftSize <= signal.size(); start += kFftSize) {
    std::vector<std::complex<double>> block(kFftSize);
    for (std::size_t i = 0; i < kFftSize; ++i) block[i] = signal[start + i] * Hann(i, kFftSize);
    Fft(block);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] += std::norm(block[k]);
  }
  return power;
}

double BinHz(std::size_t k, double rate_hz) { return static_cast<double>(k) * rate_hz / kFftSize; }

double BandPower(const std::vector<double>& power, double rate_hz, double from_hz, double to_hz) {
  double sum = 0;
  // Bin 0, the constant offset, is left out. The upper limit is exclusive, so adjoining bands
  // never count a bin twice.
  for (std::size_t k = 1; k < power.size(); ++k) {
    const double hz = BinHz(k, rate_hz);
    if (hz >= from_hz && hz < to_hz) sum += power[k];
  }
  return sum;
}

Bands ThirdOctaves(const std::vector<float>& signal, double rate_hz) {
  const std::vector<double> power = PowerSpectrum(signal);
  // The floor avoids dividing by zero; silence then reads −200 dB in each band.
  const double total = std::max(BandPower(power, rate_hz, 0, 1e12), 1e-30);
  Bands bands;
  for (int i = 0;; ++i) {
    const double centre = 50.0 * std::pow(2.0, i / 3.0);
    if (centre > 10100.0) break;
    // Half a band's width each way, so neighbours meet: 50 Hz reaches up to about 56.1, where the
    // 63 Hz band begins.
    const double edge = std::pow(2.0, 1.0 / 6);
    const double share = BandPower(power, rate_hz, centre / edge, centre * edge) / total;
    bands.centres_hz.push_back(centre);
    bands.level_db.push_back(share > 0 ? 10.0 * std::log10(share) : -200.0);
  }
  return bands;
}

Peak ResonantPeak(const std::vector<double>& span, double rate_hz, double note_hz) {
  std::vector<double> saw(span.size());
  for (std::size_t i = 0; i < saw.size(); ++i) {
    for (int h = 1; h * note_hz < 0.5 * rate_hz; ++h) {
      saw[i] += std::sin(2.0 * M_PI * h * note_hz * static_cast<double>(i) / rate_hz) / h;
    }
  }
  // Both go through the same window and span, so their effects largely cancel in the comparison.
  const std::vector<double> plain = Harmonics(saw, rate_hz, note_hz), heard = Harmonics(span, rate_hz, note_hz);
  Peak peak{-200, note_hz};
  // Index 0 is the fundamental, so index h is harmonic h + 1. A saw's second harmonic lies 6 dB
  // below its first; one heard as loud as the fundamental scores about +6 dB, at 220 Hz for a 110
  // Hz note.
  for (std::size_t h = 1; h < heard.size(); ++h) {
    const double excess = Db(heard[h] / heard[0]) - Db(plain[h] / plain[0]);
    if (excess > peak.excess_db) peak = {excess, static_cast<double>(h + 1) * note_hz};
  }
  return peak;
}

}  // namespace music_spectrum

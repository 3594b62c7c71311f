// Spectra for the measuring tools and the module's tests: the long-term power
// spectrum of a span of audio, band powers, third-octave bands, and the
// resonant peak of a filtered saw against a plain one.
#pragma once

#include <cstddef>
#include <vector>

namespace music_spectrum {

constexpr std::size_t kFftSize = 4096;

// Summed over Hann-windowed blocks of kFftSize; bin k is k * rate / kFftSize Hz.
std::vector<double> PowerSpectrum(const std::vector<float>& signal);
double BinHz(std::size_t k, double rate_hz);
// The power in [from_hz, to_hz), the DC bin left out.
double BandPower(const std::vector<double>& power, double rate_hz, double from_hz, double to_hz);

// Third-octave bands from 50 Hz to 10 kHz, each in dB relative to the whole
// spectrum's power (so two spans compare level-matched), and their centres.
struct Bands {
  std::vector<double> centres_hz, level_db;
};
Bands ThirdOctaves(const std::vector<float>& signal, double rate_hz);

// Over a span (the first 40 ms of a note, say) each harmonic of note_hz is set
// against the fundamental and compared with a plain band-limited saw's; the
// largest excess is the resonant peak, at the harmonic's frequency.
struct Peak {
  double excess_db = 0, hz = 0;
};
Peak ResonantPeak(const std::vector<double>& span, double rate_hz, double note_hz);

}  // namespace music_spectrum

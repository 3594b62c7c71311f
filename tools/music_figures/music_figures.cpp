// music_figures SHOW.WAV FRAMES.CSV: the capture's audio measured per song
// position (the log says which position each frame shows): the level of
// each side, how much of the position a side spends below -60 dBFS, the
// balance of the low end, the peak, the share of the power above 2 kHz, the
// spectral centroid, how far the second break's spectrum lies from the
// first's, and the level of the show's last row.
// music_figures --steps MODULE: the 303's filter steps in the module, each
// sample's resonant peak against a plain saw over its first 40 ms.
// music_figures --grooves MODULE: the module as the show plays it, per
// section: its loudness, each channel's alone, the peak's margin over the
// grooves, the true peak and the share of slides that land.
// Prints Markdown tables.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture_log.h"
#include "grooves.h"
#include "spectrum.h"
#include "wav_log.h"

namespace {

using LoggedFrame = capture_log::Row;
using music_figures::Stereo;
using music_spectrum::BandPower;
using music_spectrum::BinHz;
using music_spectrum::PowerSpectrum;

constexpr double kQuietDb = -60.0;
constexpr double kHighHz = 2000.0;
constexpr double kLowHz = 120.0;

double Db(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0; }
double PowerDb(double power) { return power > 0 ? 10.0 * std::log10(power) : -200.0; }

struct Spectrum {
  double centroid_hz = 0;
  double high_share = 0;  // of the power, above kHighHz
};

// Power-weighted mean frequency, and how much of the power lies above kHighHz.
Spectrum MeasureSpectrum(const std::vector<double>& power, uint32_t rate_hz) {
  double weighted = 0, total = 0;
  for (std::size_t k = 1; k < power.size(); ++k) {
    weighted += power[k] * BinHz(k, rate_hz);
    total += power[k];
  }
  if (total <= 0) return {};
  return {weighted / total, BandPower(power, rate_hz, kHighHz, 1e9) / total};
}

struct Span {
  double left_sq = 0, right_sq = 0;
  std::size_t samples = 0, frames = 0, quiet_left = 0, quiet_right = 0;
  float peak = 0;
  std::vector<float> left, right, mono;

  void Add(const Stereo& audio, std::size_t from, std::size_t to) {
    double frame_left = 0, frame_right = 0;
    for (std::size_t i = from; i < to; ++i) {
      const float l = audio.left[i], r = audio.right[i];
      frame_left += l * l;
      frame_right += r * r;
      peak = std::max({peak, std::abs(l), std::abs(r)});
      left.push_back(l);
      right.push_back(r);
      mono.push_back(0.5f * (l + r));
    }
    const double n = static_cast<double>(std::max<std::size_t>(to - from, 1));
    quiet_left += Db(std::sqrt(frame_left / n)) < kQuietDb;
    quiet_right += Db(std::sqrt(frame_right / n)) < kQuietDb;
    left_sq += frame_left;
    right_sq += frame_right;
    samples += to - from;
    ++frames;
  }
  void Add(const Span& other) {
    left_sq += other.left_sq;
    right_sq += other.right_sq;
    samples += other.samples;
    mono.insert(mono.end(), other.mono.begin(), other.mono.end());
  }
  double LeftDb() const { return Db(std::sqrt(left_sq / static_cast<double>(samples))); }
  double RightDb() const { return Db(std::sqrt(right_sq / static_cast<double>(samples))); }
  double RmsDb() const { return Db(std::sqrt((left_sq + right_sq) / (2.0 * static_cast<double>(samples)))); }
};

struct Figures {
  std::map<int, Span> positions;
  Span last_row;
  int last_position = 0, last_row_number = 0;
};

// The audio between a frame's scan-out and the next one's is what is heard
// while the frame's place in the song is on the screen: the log names each
// row about a frame before its sound arrives.
Figures Measure(const Stereo& audio, const std::vector<LoggedFrame>& log) {
  Figures f;
  std::vector<std::size_t> graphics;
  for (std::size_t k = 0; k + 1 < log.size(); ++k) {
    if (log[k].graphics) graphics.push_back(k);
  }
  if (graphics.empty()) return f;
  const LoggedFrame& end = log[graphics.back()];
  f.last_position = end.position;
  f.last_row_number = end.row;
  for (std::size_t k : graphics) {
    const auto from = std::min(audio.left.size(), static_cast<std::size_t>(std::llround(log[k].time_s * audio.rate_hz)));
    const auto to = std::min(audio.left.size(), static_cast<std::size_t>(std::llround(log[k + 1].time_s * audio.rate_hz)));
    f.positions[log[k].position].Add(audio, from, to);
    if (log[k].position == end.position && log[k].row == end.row) f.last_row.Add(audio, from, to);
  }
  return f;
}

void Print(const Figures& f, uint32_t rate_hz) {
  std::printf("| Position | Left RMS | Right RMS | L−R dB | Low L−R dB | Left < −60 | Right < −60 | Peak | RMS | Above 2 kHz | "
              "Above 2 kHz %% | Centroid Hz |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  double groove_sq = 0;
  std::size_t groove_samples = 0;
  float peak = 0;
  for (const auto& [position, s] : f.positions) {
    const Spectrum spectrum = MeasureSpectrum(PowerSpectrum(s.mono), rate_hz);
    const double low_left = BandPower(PowerSpectrum(s.left), rate_hz, 0, kLowHz);
    const double low_right = BandPower(PowerSpectrum(s.right), rate_hz, 0, kLowHz);
    std::printf("| %d | %.1f | %.1f | %+.1f | %+.1f | %.0f %% | %.0f %% | %.1f | %.1f | %.1f | %.1f %% | %.0f |\n", position,
                s.LeftDb(), s.RightDb(), s.LeftDb() - s.RightDb(), PowerDb(low_left) - PowerDb(low_right),
                100.0 * s.quiet_left / s.frames, 100.0 * s.quiet_right / s.frames, Db(s.peak), s.RmsDb(),
                s.RmsDb() + 10.0 * std::log10(std::max(spectrum.high_share, 1e-20)), 100.0 * spectrum.high_share,
                spectrum.centroid_hz);
    peak = std::max(peak, s.peak);
    if (position >= 8 && position <= 23) {
      groove_sq += s.left_sq + s.right_sq;
      groove_samples += 2 * s.samples;
    }
  }
  if (groove_samples > 0) {
    std::printf("\nPositions 8–23: RMS %.1f dBFS\n", Db(std::sqrt(groove_sq / static_cast<double>(groove_samples))));
  }
  std::printf("Peak of the whole show: %.2f dBFS\n", Db(peak));
  if (f.last_row.samples > 0) {
    std::printf("Last row (%d/%d, %zu frames): RMS %.1f dBFS, peak %.1f dBFS\n", f.last_position, f.last_row_number,
                f.last_row.frames, f.last_row.RmsDb(), Db(f.last_row.peak));
  }
  // The second break against the first: their long-term spectra, each
  // relative to its own power, band by band.
  const auto has = [&](int p) { return f.positions.count(p) > 0; };
  if (has(10) && has(11) && has(14) && has(15)) {
    Span first, second;
    first.Add(f.positions.at(10));
    first.Add(f.positions.at(11));
    second.Add(f.positions.at(14));
    second.Add(f.positions.at(15));
    const music_spectrum::Bands a = music_spectrum::ThirdOctaves(first.mono, rate_hz);
    const music_spectrum::Bands b = music_spectrum::ThirdOctaves(second.mono, rate_hz);
    std::size_t widest = 0;
    for (std::size_t i = 0; i < a.level_db.size(); ++i) {
      if (std::abs(b.level_db[i] - a.level_db[i]) > std::abs(b.level_db[widest] - a.level_db[widest])) widest = i;
    }
    std::printf("Positions 14–15 against 10–11: RMS %+.1f dB; level-matched third-octave bands 50 Hz–10 kHz differ by up to "
                "%+.1f dB (at %.0f Hz)\n",
                second.RmsDb() - first.RmsDb(), b.level_db[widest] - a.level_db[widest], a.centres_hz[widest]);
  }
}

// The module's sample table: slot n's bytes.
struct ModuleSamples {
  std::vector<std::string> names;
  std::vector<std::vector<int8_t>> data;
};

ModuleSamples ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() < 1084 || std::memcmp(b.data() + 1080, "M.K.", 4) != 0) throw std::runtime_error(path + ": not an M.K. module");
  int patterns = 0;
  for (std::size_t i = 0; i < 128; ++i) patterns = std::max(patterns, b[952 + i] + 1);
  std::size_t at = 1084 + static_cast<std::size_t>(patterns) * 1024;
  ModuleSamples out;
  for (std::size_t slot = 0; slot < 31; ++slot) {
    const std::size_t header = 20 + slot * 30;
    const std::size_t length = (b[header + 22] << 8 | b[header + 23]) * 2u;
    if (at + length > b.size()) throw std::runtime_error(path + ": sample data cut short");
    out.names.emplace_back(reinterpret_cast<const char*>(b.data() + header), strnlen(reinterpret_cast<const char*>(b.data() + header), 22));
    out.data.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return out;
}

// The acid samples sound A (110 Hz) when played on A-2, at the rate of
// ProTracker period 254. Over the first 40 ms each harmonic's level
// relative to the fundamental is set against a plain band-limited saw's;
// the largest excess is the resonant peak, and where it lies.
void PrintSteps(const std::string& path) {
  constexpr double kRate_hz = 7093789.2 / (2.0 * 254);
  constexpr double kNote_hz = 110.0;
  const ModuleSamples samples = ReadSamples(path);
  const auto span = static_cast<std::size_t>(0.040 * kRate_hz);
  std::printf("| Slot | Sample | Peak over a plain saw, first 40 ms | at Hz |\n|---|---|---|---|\n");
  for (std::size_t slot = 0; slot < samples.names.size(); ++slot) {
    if (samples.names[slot].rfind("acid", 0) != 0 || samples.data[slot].size() < span) continue;
    std::vector<double> x(span);
    for (std::size_t i = 0; i < span; ++i) x[i] = samples.data[slot][i] / 128.0;
    const music_spectrum::Peak peak = music_spectrum::ResonantPeak(x, kRate_hz, kNote_hz);
    std::printf("| %02zX | %s | %+.1f dB | %.0f |\n", slot + 1, samples.names[slot].c_str(), peak.excess_db, peak.hz);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--grooves") {
      if (music_figures::PrintGrooves(argv[2])) return 0;
      std::fprintf(stderr, "music_figures: cannot read %s\n", argv[2]);
      return 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--steps") {
      PrintSteps(argv[2]);
      return 0;
    }
    if (argc != 3) {
      std::fprintf(
          stderr,
          "usage: music_figures SHOW.WAV FRAMES.CSV | music_figures --steps MODULE | music_figures --grooves MODULE\n");
      return 2;
    }
    const Stereo audio = music_figures::ReadWav(argv[1]);
    Print(Measure(audio, capture_log::Read(argv[2])), audio.rate_hz);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "music_figures: %s\n", e.what());
    return 1;
  }
  return 0;
}

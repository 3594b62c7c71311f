// music_figures SHOW.WAV FRAMES.CSV: the capture's audio measured per song
// position (the log says which position each frame shows): the level of
// each side, how much of the position a side spends below -60 dBFS, the
// peak, the level above 2 kHz, the spectral centroid, and the level of the
// show's last row.
// Prints a Markdown table.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <exception>
#include <map>
#include <vector>

#include "capture_log.h"
#include "wav_log.h"

namespace {

using LoggedFrame = capture_log::Row;
using music_figures::Stereo;

constexpr double kQuietDb = -60.0;
constexpr std::size_t kFftSize = 4096;
constexpr double kHighHz = 2000.0;

double Db(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0; }

void Fft(std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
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

struct Spectrum {
  double centroid_hz = 0;
  double high_share = 0;  // of the power, above kHighHz
};

// Power-weighted mean frequency of the mono mix, from Hann-windowed blocks,
// and how much of the power lies above kHighHz.
Spectrum MeasureSpectrum(const std::vector<float>& mono, uint32_t rate_hz) {
  std::vector<double> power(kFftSize / 2, 0.0);
  for (std::size_t start = 0; start + kFftSize <= mono.size(); start += kFftSize) {
    std::vector<std::complex<double>> block(kFftSize);
    for (std::size_t i = 0; i < kFftSize; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kFftSize);
      block[i] = mono[start + i] * hann;
    }
    Fft(block);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] += std::norm(block[k]);
  }
  double weighted = 0, total = 0, high = 0;
  for (std::size_t k = 1; k < power.size(); ++k) {
    const double hz = static_cast<double>(k) * rate_hz / kFftSize;
    weighted += power[k] * hz;
    total += power[k];
    if (hz >= kHighHz) high += power[k];
  }
  if (total <= 0) return {};
  return {weighted / total, high / total};
}

struct Span {
  double left_sq = 0, right_sq = 0;
  std::size_t samples = 0, frames = 0, quiet_left = 0, quiet_right = 0;
  float peak = 0;
  std::vector<float> mono;

  void Add(const Stereo& audio, std::size_t from, std::size_t to) {
    double frame_left = 0, frame_right = 0;
    for (std::size_t i = from; i < to; ++i) {
      const float l = audio.left[i], r = audio.right[i];
      frame_left += l * l;
      frame_right += r * r;
      peak = std::max({peak, std::abs(l), std::abs(r)});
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
  std::printf("| Position | Left RMS | Right RMS | L−R dB | Left < −60 | Right < −60 | Peak | RMS | Above 2 kHz | Centroid Hz |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  double groove_sq = 0;
  std::size_t groove_samples = 0;
  for (const auto& [position, s] : f.positions) {
    const Spectrum spectrum = MeasureSpectrum(s.mono, rate_hz);
    std::printf("| %d | %.1f | %.1f | %+.1f | %.0f %% | %.0f %% | %.1f | %.1f | %.1f | %.0f |\n", position, s.LeftDb(),
                s.RightDb(), s.LeftDb() - s.RightDb(), 100.0 * s.quiet_left / s.frames,
                100.0 * s.quiet_right / s.frames, Db(s.peak), s.RmsDb(),
                s.RmsDb() + 10.0 * std::log10(std::max(spectrum.high_share, 1e-20)), spectrum.centroid_hz);
    if (position >= 8 && position <= 23) {
      groove_sq += s.left_sq + s.right_sq;
      groove_samples += 2 * s.samples;
    }
  }
  if (groove_samples > 0) {
    std::printf("\nPositions 8–23: RMS %.1f dBFS\n", Db(std::sqrt(groove_sq / static_cast<double>(groove_samples))));
  }
  if (f.last_row.samples > 0) {
    std::printf("Last row (%d/%d, %zu frames): RMS %.1f dBFS, peak %.1f dBFS\n", f.last_position, f.last_row_number,
                f.last_row.frames, f.last_row.RmsDb(), Db(f.last_row.peak));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: music_figures SHOW.WAV FRAMES.CSV\n");
    return 2;
  }
  try {
    const Stereo audio = music_figures::ReadWav(argv[1]);
    Print(Measure(audio, capture_log::Read(argv[2])), audio.rate_hz);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "music_figures: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The committed module: its layout, the rows the show waits for, the beat
// rows under the flashes, its levels and its arc as the show mixes it, and
// that the composer reproduces it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loudness.h"
#include "platform/player/xmp_player.h"
#include "spectrum.h"

namespace {

constexpr int kPositions = 25;
constexpr int kRows = 64;
constexpr std::size_t kPatternStart = 1084;
constexpr std::size_t kPatternBytes = 64 * 4 * 4;
constexpr int kSnare = 2;
constexpr int kClap = 3;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<uint8_t>& ModuleBytes() {
  static const std::vector<uint8_t> bytes =
      ReadBytes(std::filesystem::path(VEXILUNE_SOURCE_DIR) / "assets" / "vexilune.mod");
  return bytes;
}

unsigned Word(const std::vector<uint8_t>& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

struct SampleHeader {
  std::size_t length, loop_start, loop_length;
  int finetune, volume;
};

SampleHeader Sample(const std::vector<uint8_t>& b, int slot) {
  const std::size_t at = 20 + static_cast<std::size_t>(slot) * 30;
  return {Word(b, at + 22) * 2u, Word(b, at + 26) * 2u, Word(b, at + 28) * 2u, b[at + 24], b[at + 25]};
}

struct Cell {
  int period, instrument, effect, param;
};

Cell CellAt(const std::vector<uint8_t>& b, int pattern, int row, int channel) {
  const std::size_t at = kPatternStart + static_cast<std::size_t>(pattern) * kPatternBytes +
                         static_cast<std::size_t>(row * 4 + channel) * 4;
  return {(b[at] & 0x0f) << 8 | b[at + 1], (b[at] & 0xf0) | b[at + 2] >> 4, b[at + 2] & 0x0f, b[at + 3]};
}

TEST(MusicModule, HeaderOrderAndSampleTable) {
  const auto& b = ModuleBytes();
  ASSERT_GT(b.size(), kPatternStart + kPositions * kPatternBytes);
  EXPECT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.");
  EXPECT_EQ(b[950], kPositions);
  EXPECT_EQ(b[951], 127);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(b[952 + i], i < kPositions ? i : 0) << "order entry " << i;
  std::size_t sample_bytes = 0;
  for (int slot = 0; slot < 31; ++slot) {
    const SampleHeader s = Sample(b, slot);
    sample_bytes += s.length;
    EXPECT_LE(s.volume, 64) << "slot " << slot + 1;
    EXPECT_EQ(s.finetune, 0) << "slot " << slot + 1;
    if (s.loop_length > 2) {
      EXPECT_LE(s.loop_start + s.loop_length, s.length) << "slot " << slot + 1;
    }
  }
  EXPECT_EQ(b.size(), kPatternStart + kPositions * kPatternBytes + sample_bytes);

  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, b.data(), static_cast<long>(b.size())), 0);
  xmp_module_info info{};
  xmp_get_module_info(ctx, &info);
  EXPECT_EQ(info.mod->chn, 4);
  EXPECT_EQ(info.mod->ins, 31);
  EXPECT_EQ(info.mod->len, kPositions);
  for (int p = 0; p < info.mod->pat; ++p) EXPECT_EQ(info.mod->xxp[p]->rows, kRows) << "pattern " << p;
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

// Every sample is synthesised at full scale, without DC, and starts, ends
// and loops without a step.
TEST(MusicModule, SamplesAreCleanAndFullScale) {
  const auto& b = ModuleBytes();
  std::size_t at = kPatternStart + kPositions * kPatternBytes;
  for (int slot = 0; slot < 31; ++slot) {
    const SampleHeader s = Sample(b, slot);
    if (s.length == 0) continue;
    std::vector<int> x(s.length);
    for (std::size_t i = 0; i < s.length; ++i) x[i] = static_cast<int8_t>(b[at + i]);
    at += s.length;
    double sum = 0;
    int peak = 0;
    for (int v : x) {
      sum += v;
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_LT(std::abs(sum / static_cast<double>(x.size())), 1.5) << "DC in slot " << slot + 1;
    EXPECT_GE(peak, 126) << "slot " << slot + 1;
    EXPECT_LE(std::abs(x.front()), 2) << "slot " << slot + 1;
    if (s.loop_length > 2) {
      EXPECT_LE(std::abs(x[s.loop_start]), 3) << "loop start off zero in slot " << slot + 1;
      EXPECT_LE(std::abs(x[s.loop_start + s.loop_length - 1] - x[s.loop_start - 1]), 3)
          << "loop seam in slot " << slot + 1;
    } else {
      EXPECT_LE(std::abs(x.back()), 2) << "slot " << slot + 1;
    }
  }
}

// The module is what the page downloads most of: it stays within 400,000 bytes.
TEST(MusicModule, FitsInItsBudget) { EXPECT_LE(ModuleBytes().size(), 400000u); }

// Every filter step of the 303 screams: over a note's first 40 ms some
// harmonic stands at least 8 dB further above the fundamental than in a plain
// saw. The acid samples sound A (110 Hz) on A-2, period 254.
TEST(MusicModule, EveryFilterStepOfThe303Resonates) {
  const auto& b = ModuleBytes();
  constexpr double kRate_hz = 7093789.2 / (2.0 * 254);
  const auto span = static_cast<std::size_t>(0.040 * kRate_hz);
  std::size_t at = kPatternStart + kPositions * kPatternBytes;
  int steps = 0;
  for (int slot = 0; slot < 31; ++slot) {
    const SampleHeader s = Sample(b, slot);
    const std::string name(reinterpret_cast<const char*>(b.data() + 20 + slot * 30), 4);
    if (name == "acid" && s.length >= span) {
      std::vector<double> x(span);
      for (std::size_t i = 0; i < span; ++i) x[i] = static_cast<int8_t>(b[at + i]) / 128.0;
      EXPECT_GE(music_spectrum::ResonantPeak(x, kRate_hz, 110.0).excess_db, 8.0) << "slot " << slot + 1;
      ++steps;
    }
    at += s.length;
  }
  EXPECT_EQ(steps, 12);
}

// Speed and tempo start at 6/125, no row is shorter than four 70 Hz frames,
// and nothing jumps or breaks out of a pattern.
TEST(MusicModule, RowsAreLongEnoughAndNothingJumps) {
  const auto& b = ModuleBytes();
  bool speed_set = false, tempo_set = false;
  for (int channel = 0; channel < 4; ++channel) {
    const Cell c = CellAt(b, 0, 0, channel);
    speed_set |= c.effect == 0xf && c.param == 0x06;
    tempo_set |= c.effect == 0xf && c.param == 0x7d;
  }
  EXPECT_TRUE(speed_set && tempo_set);
  int speed = 6, tempo = 125;
  for (int position = 0; position < kPositions; ++position) {
    for (int row = 0; row < kRows; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const Cell c = CellAt(b, position, row, channel);
        EXPECT_TRUE(c.effect != 0xb && c.effect != 0xd) << "jump at " << position << "/" << row;
        if (c.effect == 0xf && c.param > 0) (c.param < 0x20 ? speed : tempo) = c.param;
      }
      EXPECT_GE(speed * 2.5 / tempo, 4.0 / 70.086) << "row " << position << "/" << row;
    }
  }
}

// The snare or clap lands on every beat row where the show flashes white.
TEST(MusicModule, SnareOrClapOnFlashBeats) {
  const auto& b = ModuleBytes();
  constexpr std::array kFlashPositions{8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 22, 23};
  for (int position : kFlashPositions) {
    for (int row = 4; row < kRows; row += 8) {
      const Cell c = CellAt(b, position, row, 1);
      EXPECT_TRUE(c.period != 0 && (c.instrument == kSnare || c.instrument == kClap))
          << "position " << position << " row " << row;
    }
  }
}

// The 303's filter moves note by note: every bar in which the line plays
// sets more than one filter step, and over the song it uses all ten.
TEST(MusicModule, The303FilterMovesWithinTheBar) {
  constexpr int kAcidChannel = 2, kFirstStep = 0x08, kSteps = 10;
  const auto& b = ModuleBytes();
  std::array<bool, kSteps> used{};
  for (int position = 4; position < kPositions; ++position) {
    for (int bar = 0; bar < 4; ++bar) {
      std::array<bool, kSteps> in_bar{};
      int notes = 0;
      for (int row = bar * 16; row < bar * 16 + 16; ++row) {
        const int step = CellAt(b, position, row, kAcidChannel).instrument - kFirstStep;
        if (step < 0 || step >= kSteps) continue;
        in_bar[static_cast<std::size_t>(step)] = used[static_cast<std::size_t>(step)] = true;
        ++notes;
      }
      if (notes >= 4) {
        EXPECT_GE(std::count(in_bar.begin(), in_bar.end(), true), 2) << "position " << position << " bar " << bar;
      }
    }
  }
  EXPECT_EQ(std::count(used.begin(), used.end(), true), kSteps);
}

// One playthrough with libxmp's defaults: the row heard at each tick and the
// level of the mix per position.
struct Playthrough {
  std::vector<std::pair<int, int>> rows;
  std::vector<double> seconds;
  std::array<double, kPositions> square_sum{};
  std::array<std::size_t, kPositions> count{};
  int peak = 0;
};

const Playthrough& Play() {
  static const Playthrough play = [] {
    Playthrough p;
    const auto& b = ModuleBytes();
    xmp_context ctx = xmp_create_context();
    xmp_load_module_from_memory(ctx, b.data(), static_cast<long>(b.size()));
    xmp_start_player(ctx, 44100, 0);
    xmp_frame_info info{};
    std::size_t frames = 0;
    while (xmp_play_frame(ctx) == 0) {
      xmp_get_frame_info(ctx, &info);
      if (info.loop_count > 0 || info.pos >= kPositions) break;
      p.rows.emplace_back(info.pos, info.row);
      p.seconds.push_back(static_cast<double>(frames) / 44100.0);
      const auto* s = static_cast<const int16_t*>(info.buffer);
      const int n = info.buffer_size / 2;
      for (int i = 0; i < n; ++i) {
        p.peak = std::max(p.peak, std::abs(static_cast<int>(s[i])));
        p.square_sum[static_cast<std::size_t>(info.pos)] += static_cast<double>(s[i]) * s[i];
      }
      p.count[static_cast<std::size_t>(info.pos)] += static_cast<std::size_t>(n);
      frames += static_cast<std::size_t>(n / 2);
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return p;
  }();
  return play;
}

TEST(MusicModule, EveryRowPlaysInOrderAndEveryExitIsReached) {
  const Playthrough& p = Play();
  ASSERT_FALSE(p.rows.empty());
  // Rows follow one another without a gap from 0/0 to the end of 24.
  int expected = 0;
  for (const auto& [pos, row] : p.rows) {
    const int index = pos * kRows + row;
    if (index == expected + 1) expected = index;
    ASSERT_EQ(index, expected) << "row " << pos << "/" << row << " out of order";
  }
  EXPECT_EQ(expected, kPositions * kRows - 1);

  struct Exit {
    int position, row;
  };
  constexpr int kAny = -1;
  constexpr std::array<Exit, 14> kExits{{{8, kAny}, {9, 60}, {11, 48}, {12, kAny}, {13, 60}, {15, 48}, {16, kAny},
                                         {17, 60}, {19, 48}, {20, kAny}, {22, kAny}, {kAny, 4}, {23, 44}, {24, 24}}};
  std::size_t next = 0;
  double end_s = 0;
  for (std::size_t i = 0; i < p.rows.size() && next < kExits.size(); ++i) {
    const auto& [pos, row] = p.rows[i];
    const Exit& e = kExits[next];
    if ((e.position == kAny || e.position == pos) && (e.row == kAny || e.row == row)) {
      ++next;
      end_s = p.seconds[i];
    }
  }
  EXPECT_EQ(next, kExits.size());
  EXPECT_NEAR(end_s, 24 * 7.68 + 24 * 0.12, 0.05);
}

TEST(MusicModule, MixHasHeadroomAndGrooveLevel) {
  const Playthrough& p = Play();
  const double peak_db = 20.0 * std::log10(p.peak / 32768.0);
  EXPECT_LT(peak_db, -0.3);
  double sum = 0;
  std::size_t count = 0;
  for (int pos = 8; pos <= 23; ++pos) {
    sum += p.square_sum[static_cast<std::size_t>(pos)];
    count += p.count[static_cast<std::size_t>(pos)];
  }
  ASSERT_GT(count, 0u);
  const double rms_db = 20.0 * std::log10(std::sqrt(sum / static_cast<double>(count)) / 32768.0);
  EXPECT_GE(rms_db, -20.0);
  EXPECT_LE(rms_db, -12.0);
}

// The module as the show plays it: the show's player and stereo mix, from
// the start to the show's end at position 24, row 24, in windows of about a
// 70 Hz frame, each counted to the position and row playing at its start.
constexpr uint32_t kWindowFrames = 630;
constexpr int kEndPosition = 24, kEndRow = 24;

struct Side {
  double square_sum = 0;
  std::size_t quiet_windows = 0;  // below -60 dBFS
};

struct ShowPosition {
  std::array<Side, 2> sides;
  std::vector<float> left, right, mono;  // full scale 1
  double difference_square_sum = 0;  // of the mono mix's first differences
  std::size_t frames = 0, windows = 0;
};

struct ShowMix {
  std::array<ShowPosition, kPositions> positions;
  int peak = 0, last_row_peak = 0;
};

double Db(double square_sum, std::size_t count) {
  return 10.0 * std::log10(std::max(square_sum, 1e-9) / static_cast<double>(count) / (32768.0 * 32768.0));
}

const ShowMix& PlayAsTheShow() {
  static const ShowMix mix = [] {
    ShowMix m;
    platform::XmpPlayer player;
    std::string error;
    const auto& b = ModuleBytes();
    if (!player.Load(b, error) || !player.Start(platform::OutputInfo{44100, true, true, 0, 0}, 0, 0)) return m;
    std::vector<int16_t> window(2 * kWindowFrames);
    double previous = 0;
    for (uint64_t frame = 0;; frame += kWindowFrames) {
      player.Render(reinterpret_cast<uint8_t*>(window.data()), kWindowFrames);
      const platform::PlayStatus at = player.StatusAt(frame);
      if (at.loop_count > 0 || (at.position == kEndPosition && at.row > kEndRow)) break;
      ShowPosition& p = m.positions[at.position];
      std::array<double, 2> sums{};
      for (uint32_t i = 0; i < kWindowFrames; ++i) {
        const int left = window[2 * i], right = window[2 * i + 1];
        sums[0] += static_cast<double>(left) * left;
        sums[1] += static_cast<double>(right) * right;
        const double mono = (left + right) / 2.0;
        p.left.push_back(static_cast<float>(left / 32768.0));
        p.right.push_back(static_cast<float>(right / 32768.0));
        p.mono.push_back(static_cast<float>(mono / 32768.0));
        p.difference_square_sum += (mono - previous) * (mono - previous);
        previous = mono;
        m.peak = std::max({m.peak, std::abs(left), std::abs(right)});
        if (at.position == kEndPosition && at.row == kEndRow) {
          m.last_row_peak = std::max({m.last_row_peak, std::abs(left), std::abs(right)});
        }
      }
      for (int side = 0; side < 2; ++side) {
        p.sides[side].square_sum += sums[side];
        p.sides[side].quiet_windows += Db(sums[side], kWindowFrames) < -60.0;
      }
      p.frames += kWindowFrames;
      ++p.windows;
    }
    return m;
  }();
  return mix;
}

double RmsDb(const ShowPosition& p) { return Db(p.sides[0].square_sum + p.sides[1].square_sum, 2 * p.frames); }
double BrightnessDb(const ShowPosition& p) { return Db(p.difference_square_sum, p.frames); }

TEST(MusicModule, TheShowsMixHasHeadroomAndGrooveLevel) {
  const ShowMix& mix = PlayAsTheShow();
  EXPECT_LT(20.0 * std::log10(mix.peak / 32768.0), -0.3);
  double sum = 0;
  std::size_t count = 0;
  for (int position = 8; position <= 23; ++position) {
    const ShowPosition& p = mix.positions[static_cast<std::size_t>(position)];
    sum += p.sides[0].square_sum + p.sides[1].square_sum;
    count += 2 * p.frames;
  }
  ASSERT_GT(count, 0u);
  EXPECT_GE(Db(sum, count), -20.0);
  EXPECT_LE(Db(sum, count), -12.0);
}

// Both sides carry every position, and neither falls silent while the music
// plays; the music has died away by the time the show ends.
TEST(MusicModule, BothSidesCarryTheShowAndTheEndIsSilent) {
  const ShowMix& mix = PlayAsTheShow();
  for (int position = 0; position < kPositions; ++position) {
    const ShowPosition& p = mix.positions[static_cast<std::size_t>(position)];
    ASSERT_GT(p.windows, 0u) << "position " << position;
    const double left_db = Db(p.sides[0].square_sum, p.frames), right_db = Db(p.sides[1].square_sum, p.frames);
    EXPECT_LE(std::abs(left_db - right_db), 6.0) << "position " << position << ": " << left_db << " / " << right_db;
    // The last position fades to silence on purpose.
    if (position == kEndPosition) continue;
    for (const Side& side : p.sides) {
      EXPECT_LE(side.quiet_windows, p.windows / 10) << "position " << position << " is quiet on one side";
    }
  }
  EXPECT_LE(20.0 * std::log10(std::max(mix.last_row_peak, 1) / 32768.0), -50.0) << "the last row is not silent";
}

// The breaks are at least 3 dB below the grooves around them, and the peak
// (20-21) is the loudest and the brightest part of the song.
TEST(MusicModule, BreaksFallBackAndThePeakStandsOut) {
  const ShowMix& mix = PlayAsTheShow();
  auto at = [&](int position) -> const ShowPosition& { return mix.positions[static_cast<std::size_t>(position)]; };
  struct Break {
    int first, before, after;
  };
  for (const Break& b : {Break{10, 9, 12}, Break{14, 13, 16}, Break{18, 17, 20}}) {
    for (int position : {b.first, b.first + 1}) {
      for (int groove : {b.before - 1, b.before, b.after, b.after + 1}) {
        EXPECT_LE(RmsDb(at(position)), RmsDb(at(groove)) - 3.0) << "break " << position << " against " << groove;
      }
    }
  }
  for (int peak : {20, 21}) {
    for (int other = 0; other < kPositions; ++other) {
      if (other == 20 || other == 21) continue;
      EXPECT_GT(RmsDb(at(peak)), RmsDb(at(other))) << "peak " << peak << " against " << other;
      EXPECT_GT(BrightnessDb(at(peak)), BrightnessDb(at(other))) << "peak " << peak << " against " << other;
    }
  }
}

double LowPowerDb(const std::vector<float>& side) {
  return 10.0 * std::log10(std::max(
                    music_spectrum::BandPower(music_spectrum::PowerSpectrum(side), 44100, 0, 120), 1e-30));
}

double ShareAbove2kHz(const ShowPosition& p) {
  const std::vector<double> power = music_spectrum::PowerSpectrum(p.mono);
  return music_spectrum::BandPower(power, 44100, 2000, 1e9) / music_spectrum::BandPower(power, 44100, 0, 1e9);
}

// The kick and the bass sit in the middle: below 120 Hz the two sides are
// within 3 dB of each other in every position.
TEST(MusicModule, TheLowEndSitsInTheMiddle) {
  const ShowMix& mix = PlayAsTheShow();
  for (int position = 0; position < kPositions; ++position) {
    const ShowPosition& p = mix.positions[static_cast<std::size_t>(position)];
    EXPECT_LE(std::abs(LowPowerDb(p.left) - LowPowerDb(p.right)), 3.0) << "position " << position;
  }
}

// The grooves have air (at least 6 % of the power above 2 kHz), and the peak
// has the most.
TEST(MusicModule, TheGroovesHaveAirAndThePeakTheMost) {
  const ShowMix& mix = PlayAsTheShow();
  auto share = [&](int position) { return ShareAbove2kHz(mix.positions[static_cast<std::size_t>(position)]); };
  for (int groove : {8, 9, 12, 13, 16, 17, 20, 21, 22, 23}) EXPECT_GE(share(groove), 0.06) << "position " << groove;
  for (int other = 0; other < kPositions; ++other) {
    if (other == 20 || other == 21) continue;
    EXPECT_GT(std::min(share(20), share(21)), share(other)) << "position " << other;
  }
}

// The second break is not the first again: level-matched, their long-term
// spectra differ by at least 2 dB in some third-octave band, 50 Hz to 10 kHz.
TEST(MusicModule, TheSecondBreakIsItsOwn) {
  const ShowMix& mix = PlayAsTheShow();
  auto both = [&](int first) {
    std::vector<float> mono = mix.positions[static_cast<std::size_t>(first)].mono;
    const std::vector<float>& next = mix.positions[static_cast<std::size_t>(first + 1)].mono;
    mono.insert(mono.end(), next.begin(), next.end());
    return music_spectrum::ThirdOctaves(mono, 44100);
  };
  const music_spectrum::Bands a = both(10), b = both(14);
  double widest = 0;
  for (std::size_t i = 0; i < a.level_db.size(); ++i) widest = std::max(widest, std::abs(a.level_db[i] - b.level_db[i]));
  EXPECT_GE(widest, 2.0);
}

// Every tone portamento reaches its note within its row: at speed 6 it moves on five ticks, from
// the period the channel sounds when the row starts.
TEST(MusicModule, EverySlideLandsWithinItsRow) {
  const auto& b = ModuleBytes();
  int slides = 0;
  for (int channel = 0; channel < 4; ++channel) {
    int sounding = 0;
    for (int position = 0; position < kPositions; ++position) {
      for (int row = 0; row < kRows; ++row) {
        const Cell c = CellAt(b, position, row, channel);
        if (c.effect == 0x3) {
          const int target = c.period != 0 ? c.period : sounding;
          if (sounding != 0 && target != sounding) {
            ++slides;
            EXPECT_GE(c.param * 5, std::abs(target - sounding)) << "position " << position << " row " << row;
          }
          if (sounding != 0) sounding = target;
        } else if (c.period != 0) {
          sounding = c.period;
        }
      }
    }
  }
  EXPECT_GT(slides, 100);
}

// The 303's accents (C40, against notes at the sample volume of 32, 6 dB lower) are at most a
// third of the notes of any bar of the line.
TEST(MusicModule, AccentsAreAtMostAThirdOfABar) {
  constexpr int kAcidChannel = 2, kFirstSaw = 0x08, kLastSaw = 0x11;
  const auto& b = ModuleBytes();
  for (int slot = kFirstSaw; slot <= kLastSaw; ++slot) EXPECT_EQ(Sample(b, slot - 1).volume, 32) << "slot " << slot;
  for (int position = 0; position < kPositions; ++position) {
    for (int bar = 0; bar < 4; ++bar) {
      int notes = 0, accents = 0;
      for (int row = bar * 16; row < bar * 16 + 16; ++row) {
        const Cell c = CellAt(b, position, row, kAcidChannel);
        if (c.period == 0 || c.instrument < kFirstSaw || c.instrument > kLastSaw) continue;
        ++notes;
        accents += c.effect == 0xc && c.param == 0x40;
      }
      EXPECT_LE(3 * accents, notes) << "position " << position << " bar " << bar;
    }
  }
}

// The module as the show plays it, read with the BS.1770 meter, all channels and each alone: the
// grooves (8-9, 12-13, 16-17) at -13 +/- 1 LUFS, the peak (20-21) at least 2 LU above the loudest,
// the 303 alone no more than 1 LU under the loudest other channel alone in every groove and the
// peak, and the true peak at -1 dBFS or lower.
TEST(MusicModule, TheGroovesAreLoudThePeakLouderAndThe303InFront) {
  const auto& b = ModuleBytes();
  using Sides = std::array<std::vector<float>, 2>;
  // sections[s][0] is the whole mix, [1 + c] channel c alone.
  constexpr std::array<std::pair<int, int>, 4> kSections{{{8, 9}, {12, 13}, {16, 17}, {20, 21}}};
  std::array<std::array<Sides, 5>, kSections.size()> sections;
  Sides whole;
  for (int solo = -1; solo < 4; ++solo) {
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, b.data(), static_cast<long>(b.size())), 0);
    xmp_start_player(ctx, 44100, 0);
    platform::ApplyShowSettings(ctx);
    for (int c = 0; c < 4; ++c) xmp_channel_mute(ctx, c, solo >= 0 && c != solo ? 1 : 0);
    xmp_frame_info info{};
    while (xmp_play_frame(ctx) == 0) {
      xmp_get_frame_info(ctx, &info);
      if (info.loop_count > 0 || info.pos >= kPositions || (info.pos == kEndPosition && info.row > kEndRow)) break;
      const auto* s = static_cast<const int16_t*>(info.buffer);
      for (std::size_t k = 0; k < kSections.size(); ++k) {
        if (info.pos < kSections[k].first || info.pos > kSections[k].second) continue;
        Sides& out = sections[k][static_cast<std::size_t>(solo + 1)];
        for (int i = 0; i + 1 < info.buffer_size / 2; i += 2) {
          out[0].push_back(static_cast<float>(s[i] / 32768.0));
          out[1].push_back(static_cast<float>(s[i + 1] / 32768.0));
        }
      }
      if (solo < 0) {
        for (int i = 0; i + 1 < info.buffer_size / 2; i += 2) {
          whole[0].push_back(static_cast<float>(s[i] / 32768.0));
          whole[1].push_back(static_cast<float>(s[i + 1] / 32768.0));
        }
      }
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
  auto lufs = [](const Sides& s) { return music_loudness::Integrated(s[0], s[1], 44100); };
  double loudest_groove = -200;
  for (std::size_t k = 0; k < kSections.size(); ++k) {
    const double level = lufs(sections[k][0]);
    const std::string name =
        "positions " + std::to_string(kSections[k].first) + "-" + std::to_string(kSections[k].second);
    if (k < 3) {
      EXPECT_GE(level, -14.0) << name;
      EXPECT_LE(level, -12.0) << name;
      loudest_groove = std::max(loudest_groove, level);
    } else {
      EXPECT_GE(level, loudest_groove + 2.0) << name;
    }
    const double acid = lufs(sections[k][3]);
    const double other = std::max({lufs(sections[k][1]), lufs(sections[k][2]), lufs(sections[k][4])});
    EXPECT_GE(acid, other - 1.0) << name;
  }
  EXPECT_LE(music_loudness::TruePeakDb(whole[0], whole[1]), -1.0);
}

TEST(MusicModule, ComposerReproducesTheCommittedFile) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("vexilune-composer-" + std::to_string(::getpid()) + ".mod");
  const std::string command = std::string(COMPOSER_PATH) + " " + out.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<uint8_t> fresh = ReadBytes(out);
  std::filesystem::remove(out);
  EXPECT_TRUE(fresh == ModuleBytes()) << "regenerate with the music_module target";
}

}  // namespace

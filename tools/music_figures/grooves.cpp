// Renders the module through libxmp with the show's settings, once with all
// channels and once per channel alone, and measures each section.
#include "grooves.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "loudness.h"
#include "platform/player/xmp_player.h"

namespace music_figures {
namespace {

// PrintGrooves drives the work: it reads the module's bytes once, plays them five times into
// Render buffers split by song position, and hands joined stretches of those buffers to the
// loudness meter. Splitting by position while rendering lets one pass serve both the section rows
// and the whole-show figures. Slides are counted apart from the audio, straight from the pattern
// bytes. The full mix is rendered first, since its failure ends the run before anything is
// printed.
constexpr int kRate_hz = 44100;
constexpr int kChannels = 4;
// Positions 0 to 24. This sizes the arrays in Render, and the stop test in RenderModule keeps
// higher positions from indexing past them.
constexpr int kPositions = 25;
// The show ends at position 24, row 24.
constexpr int kEndPosition = 24, kEndRow = 24;

// Samples arrive in pairs, so left[p] and right[p] stay equal in length. RenderModule appends, so
// each render needs a fresh object.
struct Render {
  std::array<std::vector<float>, kPositions> left, right;
};

// channel < 0: all channels.
bool RenderModule(const std::vector<uint8_t>& bytes, int channel, Render& out) {
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
    xmp_free_context(ctx);
    return false;
  }
  // Format 0 gives interleaved signed 16-bit stereo, which the sample loop relies on. Muting needs
  // a running player, so it has to follow this call.
  xmp_start_player(ctx, kRate_hz, 0);
  platform::ApplyShowSettings(ctx);
  for (int c = 0; c < kChannels; ++c) xmp_channel_mute(ctx, c, channel >= 0 && c != channel ? 1 : 0);
  xmp_frame_info info{};
  while (xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &info);
    // Tested before the frame is stored, so a frame that has looped or lies past the end row adds
    // nothing, while row 24 itself is kept in full.
    if (info.loop_count > 0 || info.pos >= kPositions || (info.pos == kEndPosition && info.row > kEndRow)) break;
    const auto* s = static_cast<const int16_t*>(info.buffer);
    // buffer_size is in bytes, so half of it is the number of 16-bit values. Dividing by 32768
    // turns 16384 into 0.5, matching the meter's full scale of 1.
    for (int i = 0; i + 1 < info.buffer_size / 2; i += 2) {
      out.left[static_cast<std::size_t>(info.pos)].push_back(static_cast<float>(s[i] / 32768.0));
      out.right[static_cast<std::size_t>(info.pos)].push_back(static_cast<float>(s[i + 1] / 32768.0));
    }
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return true;
}

// Both ends are inclusive: 5 to 7 spans three positions. PrintGrooves finds the grooves and the
// peak by `first`, so moving a section's start means changing those tests too.
struct Section {
  const char* name;
  int first, last;
};

// Sections of two positions (the opening and the build have their own).
constexpr std::array<Section, 14> kSections{{{"opening", 0, 0},
                                             {"presents", 1, 1},
                                             {"title", 2, 2},
                                             {"polite tune", 3, 3},
                                             {"303 enters", 4, 4},
                                             {"build", 5, 7},
                                             {"groove", 8, 9},
                                             {"break", 10, 11},
                                             {"groove", 12, 13},
                                             {"303 break", 14, 15},
                                             {"groove", 16, 17},
                                             {"break", 18, 19},
                                             {"peak", 20, 21},
                                             {"theme", 22, 23}}};

// The positions are joined before metering, so blocks run across their boundaries and the gates
// see one signal; averaging a figure per position would give another result.
double Loudness(const Render& r, int first, int last) {
  std::vector<float> left, right;
  for (int p = first; p <= last; ++p) {
    left.insert(left.end(), r.left[static_cast<std::size_t>(p)].begin(), r.left[static_cast<std::size_t>(p)].end());
    right.insert(right.end(), r.right[static_cast<std::size_t>(p)].begin(), r.right[static_cast<std::size_t>(p)].end());
  }
  return music_loudness::Integrated(left, right, kRate_hz);
}

// The 3xx slides of the score and how many reach their note within their
// row: a tone portamento moves on the five ticks after a row's first at
// speed 6, from the period the channel sounds.
struct Slides {
  int total = 0, landing = 0;
};

// Channels form the outer loop so that `sounding` can follow one channel through the whole song,
// across pattern boundaries. It is 0 until the channel's first note.
Slides CountSlides(const std::vector<uint8_t>& b) {
  constexpr std::size_t kPatterns = 1084;
  Slides slides;
  for (int channel = 0; channel < kChannels; ++channel) {
    int sounding = 0;
    for (int position = 0; position < kPositions; ++position) {
      const std::size_t pattern = b[952 + static_cast<std::size_t>(position)];
      for (int row = 0; row < 64; ++row) {
        const std::size_t at = kPatterns + pattern * 1024 + static_cast<std::size_t>(row * kChannels + channel) * 4;
        // Pattern data that ends early stops the count, and what was found so far is returned.
        if (at + 4 > b.size()) return slides;
        const int period = (b[at] & 0x0f) << 8 | b[at + 1], effect = b[at + 2] & 0x0f, param = b[at + 3];
        if (effect == 0x3) {
          // A slide without a note of its own aims at the sounding period, so it has no distance
          // to cover and is not counted.
          const int target = period != 0 ? period : sounding;
          if (sounding != 0 && target != sounding) {
            ++slides.total;
            // A parameter of 16 covers 80 period units in five ticks: 254 to 190 (64 units) lands,
            // 254 to 160 (94 units) does not.
            slides.landing += param * 5 >= std::abs(target - sounding);
          }
          // The next slide is measured from this target, whether or not the slide landed.
          if (sounding != 0) sounding = target;
        } else if (period != 0) {
          sounding = period;
        }
      }
    }
  }
  return slides;
}

}  // namespace

bool PrintGrooves(const char* module_path) {
  std::ifstream in(module_path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Render all;
  std::array<Render, kChannels> alone;
  if (!RenderModule(bytes, -1, all)) return false;
  for (int c = 0; c < kChannels; ++c) RenderModule(bytes, c, alone[static_cast<std::size_t>(c)]);

  std::printf(
      "| Positions | Section | LUFS | ch1 alone | ch2 alone | ch3 (303) alone | ch4 alone | 303 against the loudest "
      "other |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  double groove_min = 0, groove_max = -200, peak = 0;
  for (const Section& s : kSections) {
    std::array<double, kChannels> ch{};
    for (int c = 0; c < kChannels; ++c)
      ch[static_cast<std::size_t>(c)] = Loudness(alone[static_cast<std::size_t>(c)], s.first, s.last);
    // ch[2] is the 303 itself, so it stays out of the maximum; a positive margin in the last
    // column means it is the loudest channel.
    const double loudest_other = std::max({ch[0], ch[1], ch[3]});
    const double level = Loudness(all, s.first, s.last);
    const bool groove = s.first == 8 || s.first == 12 || s.first == 16;
    if (groove) {
      // 0 marks a minimum not yet set, while the maximum starts at -200, below what the meter
      // returns for a section. Levels of -12.3 and then -12.0 leave -12.3 and -12.0.
      groove_min = groove_min == 0 ? level : std::min(groove_min, level);
      groove_max = std::max(groove_max, level);
    }
    if (s.first == 20) peak = level;
    std::printf("| %d–%d | %s | %.1f | %.1f | %.1f | %.1f | %.1f | %+.1f LU |\n", s.first, s.last, s.name, level, ch[0],
                ch[1], ch[2], ch[3], ch[2] - loudest_other);
  }
  // The whole show is metered as one signal and includes position 24, which no section covers.
  std::vector<float> left, right;
  for (int p = 0; p < kPositions; ++p) {
    left.insert(left.end(), all.left[static_cast<std::size_t>(p)].begin(), all.left[static_cast<std::size_t>(p)].end());
    right.insert(right.end(), all.right[static_cast<std::size_t>(p)].begin(),
                 all.right[static_cast<std::size_t>(p)].end());
  }
  const Slides slides = CountSlides(bytes);
  std::printf("\nIntegrated, the whole show: %.1f LUFS\n", music_loudness::Integrated(left, right, kRate_hz));
  std::printf("Grooves (8–9, 12–13, 16–17): %.2f to %.2f LUFS\n", groove_min, groove_max);
  std::printf("The peak (20–21, %.2f LUFS) over the loudest groove: %+.2f LU\n", peak, peak - groove_max);
  std::printf("True peak: %.2f dBFS\n", music_loudness::TruePeakDb(left, right));
  std::printf("Slides that land within their row: %d of %d (%.0f %%)\n", slides.landing, slides.total,
              slides.total > 0 ? 100.0 * slides.landing / slides.total : 100.0);
  return true;
}

}  // namespace music_figures

// Tracker-text phrases and the arrangement, position by position.
#include "score.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace composer {

namespace {

// Instruments: 01 kick, 02 snare, 03 clap, 04 closed hat, 05 open hat,
// 06 hit, 07 tom, 08-0D acid saw (filter closed to open), 0E-0F acid square,
// 10-13 pads Am F C G, 14-17 the same pads dark, 18 square lead, 19 stab,
// 1A saw lead, 1B the opening swell (one sample for the whole first pattern). Drums play on A-3; tuned sounds are pitched so A-2 is A.
// A phrase is one bar: 16 rows, one beat a line.
struct Phrase {
  std::string_view name;
  std::array<std::string_view, 16> rows;
};

constexpr std::array kPhrases{
    // Channel 1: kick and hits.
    Phrase{"speed", {"--- .. F06", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"kick", {"A-3 01 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", "."}},
    Phrase{"kick_soft", {"A-3 01 C14", ".", ".", ".",  "A-3 01 C18", ".", ".", ".",  "A-3 01 C1C", ".", ".", ".",  "A-3 01 C20", ".", ".", "."}},
    Phrase{"hit_kick", {"A-3 06 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", "."}},
    Phrase{"hit", {"A-3 06 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"kick_fill", {"A-3 01 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 ...", ".", "A-3 07 ...", "F-3 07 ...",
                         "A-3 01 ...", "D-3 07 ...", "C-3 07 ...", "A-2 07 ..."}},
    Phrase{"kick_build", {"A-3 01 C18", ".", ".", ".",  "A-3 01 C20", ".", ".", ".",  "A-3 01 C28", ".", "A-3 01 C2C", ".",
                          "A-3 01 C30", ".", "A-3 01 C38", "."}},

    // Channel 2: snare, clap and hats; the clap or snare sits on rows 4 and 12.
    Phrase{"tempo", {"--- .. F7D", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"hats", {".", ".", "A-3 04 ...", ".",  ".", ".", "A-3 04 ...", ".",  ".", ".", "A-3 04 ...", ".",  ".", ".", "A-3 04 ...", "."}},
    Phrase{"hats_busy", {"A-3 04 C10", ".", "A-3 04 ...", ".",  ".", ".", "A-3 04 ...", ".",  "A-3 04 C10", ".", "A-3 04 ...", ".",
                         ".", ".", "A-3 04 ...", "A-3 04 C0C"}},
    Phrase{"beat_snare", {"A-3 04 C14", ".", "A-3 04 ...", ".",  "A-3 02 ...", ".", "A-3 04 ...", ".",  "A-3 04 C14", ".", "A-3 04 ...", ".",
                          "A-3 02 ...", ".", "A-3 04 ...", "."}},
    Phrase{"beat_clap", {"A-3 04 C12", ".", "A-3 04 ...", "A-3 04 C0E",  "A-3 03 ...", ".", "A-3 04 ...", "A-3 04 C0E",
                         "A-3 04 C12", ".", "A-3 04 ...", "A-3 04 C0E",  "A-3 03 ...", ".", "A-3 04 ...", "A-3 04 C10"}},
    Phrase{"beat_open", {"A-3 04 C14", ".", "A-3 05 ...", ".",  "A-3 03 ...", ".", "A-3 05 ...", "A-3 04 C10",
                         "A-3 04 C14", ".", "A-3 05 ...", ".",  "A-3 03 ...", ".", "A-3 05 ...", "A-3 04 C10"}},
    Phrase{"beat_peak", {"A-3 04 C14", "A-3 04 C0C", "A-3 05 ...", "A-3 04 C10",  "A-3 03 ...", "A-3 04 C0C", "A-3 05 ...", "A-3 04 C10",
                         "A-3 04 C14", "A-3 04 C0C", "A-3 05 ...", "A-3 04 C10",  "A-3 03 ...", "A-3 04 C0C", "A-3 05 ...", "A-3 03 C1C"}},
    Phrase{"claps", {".", ".", ".", ".",  "A-3 03 ...", ".", ".", ".",  ".", ".", "A-3 04 C0C", ".",  "A-3 03 ...", ".", "A-3 04 C10", "."}},
    Phrase{"snare_fill", {"A-3 04 C12", ".", "A-3 04 ...", ".",  "A-3 03 ...", ".", "A-3 04 ...", ".",
                          "A-3 02 C18", "A-3 02 C1C", "A-3 02 C20", "A-3 02 C24",  "A-3 02 C28", "A-3 02 C2A", "A-3 02 C2C", "A-3 02 C30"}},
    Phrase{"snare_roll", {"A-3 02 C10", ".", "A-3 02 C14", ".",  "A-3 02 C24", ".", "A-3 02 C18", ".",
                          "A-3 02 C1C", "A-3 02 C1C", "A-3 02 C20", "A-3 02 C20",  "A-3 02 C2C", "A-3 02 C28", "A-3 02 C2C", "A-3 02 C30"}},

    // Channel 3: the 303. Written on the closed filter (08); the arrangement
    // adds the filter step to the instrument with "+n".
    Phrase{"acid_dry", {".", ".", "A-2 0E ...", "A-2 0E C20",  ".", ".", "A-2 0E ...", "A-3 0E C3C",
                        ".", ".", "A-2 0E ...", "G-2 0E ...",  ".", ".", "C-3 0E C3C", "A-2 0E 310"}},
    Phrase{"acid_a", {".", ".", "A-2 08 ...", "A-2 08 C1C",  ".", "A-3 08 C3C", "A-2 08 ...", "G-2 08 310",
                      ".", "C-3 08 ...", "A-2 08 C3C", "A-2 08 C1C",  ".", "E-3 08 ...", "D-3 08 310", "C-3 08 ..."}},
    Phrase{"acid_a2", {".", ".", "A-2 08 ...", "C-3 08 C3C",  ".", "A-2 08 ...", "A-3 08 C3C", "G-3 08 310",
                       ".", "E-3 08 ...", "A-2 08 ...", "A-2 08 C1C",  ".", "G-2 08 ...", "A-2 08 C3C", "C-3 08 310"}},
    Phrase{"acid_low", {"A-1 08 ...", ".", "A-1 08 C20", ".",  ".", ".", "A-2 08 C3C", "A-1 08 308",
                        ".", ".", "A-1 08 ...", ".",  "C-2 08 ...", ".", "E-2 08 C3C", "D-2 08 308"}},
    Phrase{"acid_b", {".", "A-2 08 ...", "A-2 08 C1C", "A-3 08 C3C",  ".", "A-2 08 ...", "D#3 08 ...", "E-3 08 308",
                      ".", "A-2 08 C3C", "G-2 08 ...", "A-2 08 310",  ".", "C-3 08 C3C", "A-2 08 ...", "A-2 08 C1C"}},
    Phrase{"acid_c", {"A-2 08 C1C", "A-2 08 ...", "A-3 08 C3C", "A-2 08 ...",  "A-2 08 C1C", "G-2 08 ...", "A-2 08 C3C", "C-3 08 ...",
                      "A-2 08 C1C", "D-3 08 ...", "E-3 08 C3C", "A-2 08 310",  "A-2 08 C1C", "C-3 08 ...", "A-3 08 C3C", "G-3 08 310"}},
    Phrase{"acid_d", {".", "A-2 08 C3C", "A-3 08 310", "A-2 08 ...",  ".", "C-3 08 C3C", "A-2 08 ...", "A-3 08 C3C",
                      ".", "G-2 08 ...", "A-2 08 C3C", "A-3 08 310",  ".", "E-3 08 C3C", "D#3 08 ...", "E-3 08 308"}},
    Phrase{"acid_last1", {".", ".", "A-2 08 C28", ".",  ".", ".", "A-2 08 C24", "G-2 08 310",
                          ".", ".", "C-3 08 C20", ".",  ".", ".", "A-2 08 C1C", "."}},
    Phrase{"acid_last2", {".", ".", "A-2 08 C18", ".",  ".", ".", "A-2 08 C14", ".",
                          ".", ".", "E-2 08 C10", ".",  ".", ".", "A-1 08 C0C", "."}},
    Phrase{"acid_last3", {".", ".", "A-1 08 C08", ".",  ".", ".", "A-1 08 C04", ".",
                          ".", ".", ".", ".",  ".", ".", ".", "."}},

    // Channel 4: pads, the polite square tune, stabs and the lead.
    Phrase{"swell", {"A-2 1B ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_am", {"A-2 10 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_f", {"A-2 11 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_c", {"A-2 12 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_g", {"A-2 13 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"fade_1", {"A-2 10 C28", ".", ".", ".",  ".", ".", "--- .. A01", ".",  ".", ".", ".", ".",  ".", ".", "--- .. A01", "."}},
    Phrase{"fade_2", {".", ".", "--- .. A01", ".",  ".", ".", ".", ".",  ".", ".", "--- .. A01", ".",  ".", ".", ".", "."}},
    Phrase{"fade_3", {"--- .. A01", ".", ".", ".",  "--- .. A01", ".", ".", ".",  "--- .. A01", ".", ".", ".",  "--- .. C00", ".", ".", "."}},
    Phrase{"square_1", {"E-3 18 EC3", ".", "E-3 18 EC3", ".",  "D-3 18 EC3", ".", "C-3 18 EC3", ".",
                        "D-3 18 EC3", ".", "E-3 18 EC3", ".",  "A-2 18 ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"square_2", {"F-3 18 EC3", ".", "F-3 18 EC3", ".",  "E-3 18 EC3", ".", "D-3 18 EC3", ".",
                        "C-3 18 EC3", ".", "D-3 18 EC3", ".",  "C-3 18 ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"square_3", {"G-3 18 EC3", ".", "G-3 18 EC3", ".",  "E-3 18 EC3", ".", "C-3 18 EC3", ".",
                        "D-3 18 EC3", ".", "E-3 18 EC3", ".",  "G-3 18 ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"square_4", {"D-3 18 EC3", ".", "D-3 18 EC3", ".",  "B-2 18 EC3", ".", "G-2 18 EC3", ".",
                        "B-2 18 EC3", ".", "D-3 18 EC3", ".",  "B-2 18 ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"stab_am", {".", ".", "A-2 19 ...", ".",  ".", ".", "A-2 19 C1C", ".",  ".", ".", "A-2 19 ...", ".",  ".", "A-2 19 C20", ".", "."}},
    Phrase{"stab_f", {".", ".", "F-2 19 ...", ".",  ".", ".", "F-2 19 C1C", ".",  ".", ".", "F-2 19 ...", ".",  ".", "F-2 19 C20", ".", "."}},
    Phrase{"stab_c", {".", ".", "C-3 19 ...", ".",  ".", ".", "C-3 19 C1C", ".",  ".", ".", "C-3 19 ...", ".",  ".", "C-3 19 C20", ".", "."}},
    Phrase{"stab_g", {".", ".", "G-2 19 ...", ".",  ".", ".", "G-2 19 C1C", ".",  ".", ".", "G-2 19 ...", ".",  ".", "G-2 19 C20", ".", "."}},
    Phrase{"stab_peak_am", {".", ".", "A-2 19 ...", ".",  ".", ".", "A-2 19 ...", "A-2 19 C18",  ".", ".", "A-2 19 ...", ".",  ".", "A-2 19 C20", "A-2 19 ...", "."}},
    Phrase{"stab_peak_f", {".", ".", "F-2 19 ...", ".",  ".", ".", "F-2 19 ...", "F-2 19 C18",  ".", ".", "F-2 19 ...", ".",  ".", "F-2 19 C20", "F-2 19 ...", "."}},
    Phrase{"stab_peak_c", {".", ".", "C-3 19 ...", ".",  ".", ".", "C-3 19 ...", "C-3 19 C18",  ".", ".", "C-3 19 ...", ".",  ".", "C-3 19 C20", "C-3 19 ...", "."}},
    Phrase{"stab_peak_g", {".", ".", "G-2 19 ...", ".",  ".", ".", "G-2 19 ...", "G-2 19 C18",  ".", ".", "G-2 19 ...", ".",  ".", "G-2 19 C20", "G-2 19 ...", "."}},
    Phrase{"lead_1", {"A-3 1A ...", ".", ".", "G-3 1A ...",  ".", ".", "E-3 1A ...", ".",  ".", ".", "D-3 1A ...", ".",  "E-3 1A ...", ".", "C-3 1A ...", "."}},
    Phrase{"lead_2", {"C-3 1A ...", ".", ".", "A-2 1A ...",  ".", ".", "C-3 1A ...", ".",  ".", ".", "F-3 1A ...", ".",  "E-3 1A ...", ".", "--- .. C00", "."}},
    Phrase{"lead_3", {"G-3 1A ...", ".", ".", "E-3 1A ...",  ".", ".", "C-3 1A ...", ".",  "D-3 1A ...", ".", "E-3 1A ...", ".",  "G-3 1A ...", ".", ".", "."}},
    Phrase{"lead_4", {"D-3 1A ...", ".", ".", "B-2 1A ...",  ".", ".", "G-2 1A ...", ".",  ".", ".", "B-2 1A ...", ".",  "D-3 1A ...", ".", "E-3 1A 308", "."}},
    Phrase{"lead_7", {"G-3 1A ...", ".", ".", "A-3 1A ...",  ".", ".", "G-3 1A ...", ".",  "E-3 1A ...", ".", ".", ".",  "C-3 1A ...", ".", ".", "."}},
    Phrase{"lead_8", {"D-3 1A ...", ".", ".", ".",  "B-2 1A ...", ".", ".", ".",  "C-3 1A ...", ".", "B-2 1A ...", ".",  "A-2 1A ...", ".", "--- .. 443", "--- .. 443"}},
};

// Four bars a channel for every position; "-" is an empty bar, "name+n"
// adds n to every instrument number of the bar (the 303's filter step).
struct Plan {
  std::string_view kick, beat, acid, chords;
};

constexpr std::array<Plan, kPositions> kArrangement{{
    // 0 logo: the pad swells alone and opens.
    {"speed - - -", "tempo - - -", "- - - -", "swell - - -"},
    // 1 "presents": hats, a soft kick from the middle.
    {"- - kick_soft kick_soft", "hats hats hats hats", "- - - -", "pad_am pad_f pad_c pad_g"},
    // 2 title: the hit, full kick.
    {"hit_kick kick kick kick", "hats_busy hats_busy hats_busy hats_busy", "- - - -", "pad_am pad_f pad_c pad_g"},
    // 3 "this isn't acid": a polite square tune over a plain beat.
    {"kick kick kick kick", "beat_snare beat_snare beat_snare beat_snare", "- - - -", "square_1 square_2 square_3 square_4"},
    // 4 "now that sounds better": the 303 enters, dry.
    {"kick kick kick kick", "beat_snare beat_snare beat_snare beat_snare", "acid_dry acid_dry acid_dry acid_dry+1", "- - - -"},
    // 5-7 credits, the build: claps, the filter opening, a fill.
    {"kick kick kick kick", "beat_clap beat_clap beat_clap beat_clap", "acid_a acid_a acid_a+1 acid_a+1", "- - - -"},
    {"kick kick kick kick", "beat_clap beat_clap beat_clap beat_clap", "acid_a+2 acid_a+2 acid_a+3 acid_a+3", "pad_am+4 pad_f+4 pad_c+4 pad_g+4"},
    {"kick kick kick kick_fill", "beat_clap beat_clap beat_clap snare_fill", "acid_a+4 acid_a+4 acid_a+5 acid_a2+5", "pad_am pad_f pad_c pad_g"},
    // 8-9 first face: full groove.
    {"hit_kick kick kick kick", "beat_clap beat_clap beat_clap beat_clap", "acid_a+3 acid_a+4 acid_a+3 acid_a2+5", "pad_am pad_f pad_c pad_g"},
    {"kick kick kick kick", "beat_clap beat_clap beat_clap beat_clap", "acid_a+4 acid_a2+4 acid_a+5 acid_a2+5", "pad_am pad_f pad_c pad_g"},
    // 10-11 text: break, kick off, the 303 low.
    {"hit - - -", "claps claps claps claps", "acid_low+1 acid_low+1 acid_low+2 acid_low+2", "pad_am+4 pad_f+4 pad_c+4 pad_g+4"},
    {"- - - kick_build", "claps claps claps snare_roll", "acid_low+2 acid_low+3 acid_low+3 acid_low+4", "pad_am pad_f pad_c pad_g"},
    // 12-13 second face: the groove back with a new line.
    {"hit_kick kick kick kick", "beat_clap beat_clap beat_clap beat_clap", "acid_b+2 acid_b+3 acid_b+2 acid_b+4", "pad_am pad_f pad_c pad_g"},
    {"kick kick kick kick_fill", "beat_clap beat_clap beat_clap snare_fill", "acid_b+3 acid_b+4 acid_b+4 acid_b+5", "pad_am pad_f pad_c pad_g"},
    // 14-15 text: break.
    {"hit - - -", "claps claps claps claps", "acid_low acid_low+1 acid_low acid_low+1", "pad_am+4 pad_f+4 pad_c+4 pad_g+4"},
    {"- - - kick_build", "claps claps claps snare_roll", "acid_low+1 acid_low+2 acid_low+2 acid_low+3", "pad_am pad_f pad_c pad_g"},
    // 16-17 third face: more energy, open hats, stabs.
    {"hit_kick kick kick kick", "beat_open beat_open beat_open beat_open", "acid_c+4 acid_c+4 acid_c+5 acid_c+5", "stab_am stab_f stab_c stab_g"},
    {"kick kick kick kick_fill", "beat_open beat_open beat_open snare_fill", "acid_c+4 acid_c+5 acid_c+4 acid_c+5", "stab_am stab_f stab_c stab_g"},
    // 18-19 text: the longest sweep, from closed to open over eight bars.
    {"hit - - -", "claps claps claps claps", "acid_c acid_c+1 acid_c+1 acid_c+2", "pad_am+4 pad_f+4 pad_c+4 pad_g+4"},
    {"- - - kick_build", "claps claps claps snare_roll", "acid_c+3 acid_c+3 acid_c+4 acid_c+5", "pad_am pad_f pad_c pad_g"},
    // 20-21 fourth face: the peak.
    {"hit_kick kick kick kick", "beat_peak beat_peak beat_peak beat_peak", "acid_d+5 acid_d+5 acid_d+5 acid_c+5",
     "stab_peak_am stab_peak_f stab_peak_c stab_peak_g"},
    {"kick kick kick kick_fill", "beat_peak beat_peak beat_peak snare_fill", "acid_d+5 acid_d+5 acid_d+5 acid_c+5",
     "stab_peak_am stab_peak_f stab_peak_c stab_peak_g"},
    // 22-23 photo and credits: the theme on the lead, resolving.
    {"hit_kick kick kick kick", "beat_clap beat_clap beat_clap beat_clap", "acid_a+3 acid_a+3 acid_a+4 acid_a2+4", "lead_1 lead_2 lead_3 lead_4"},
    {"kick kick kick kick", "beat_clap beat_clap beat_clap beat_clap", "acid_a+3 acid_a+2 acid_a+2 acid_a2+1", "lead_1 lead_2 lead_7 lead_8"},
    // 24 the end: drums out, the pad and a last phrase fade away.
    {"- - - -", "- - - -", "acid_last1+2 acid_last2+1 acid_last3 -", "fade_1 fade_2 fade_2 fade_3"},
}};

const Phrase& FindPhrase(std::string_view name) {
  const auto* it = std::find_if(kPhrases.begin(), kPhrases.end(), [&](const Phrase& p) { return p.name == name; });
  if (it == kPhrases.end()) throw std::invalid_argument("no phrase \"" + std::string(name) + "\"");
  return *it;
}

void LayBar(Pattern& pattern, int channel, int bar, std::string_view token) {
  if (token == "-") return;
  int offset = 0;
  if (const auto plus = token.find('+'); plus != std::string_view::npos) {
    offset = std::stoi(std::string(token.substr(plus + 1)));
    token = token.substr(0, plus);
  }
  const Phrase& phrase = FindPhrase(token);
  for (int row = 0; row < 16; ++row) {
    Cell cell = ParseCell(phrase.rows[static_cast<std::size_t>(row)]);
    if (cell.instrument != 0) cell.instrument += offset;
    pattern[static_cast<std::size_t>(bar * 16 + row)][static_cast<std::size_t>(channel)] = cell;
  }
}

void LayChannel(Pattern& pattern, int channel, std::string_view bars) {
  int bar = 0;
  std::size_t at = 0;
  while (at < bars.size()) {
    const std::size_t end = std::min(bars.find(' ', at), bars.size());
    if (end > at) {
      if (bar >= 4) throw std::invalid_argument("more than four bars in \"" + std::string(bars) + "\"");
      LayBar(pattern, channel, bar++, bars.substr(at, end - at));
    }
    at = end + 1;
  }
  if (bar != 4) throw std::invalid_argument("fewer than four bars in \"" + std::string(bars) + "\"");
}

}  // namespace

std::vector<Pattern> BuildPatterns() {
  std::vector<Pattern> patterns;
  for (const Plan& plan : kArrangement) {
    Pattern pattern{};
    LayChannel(pattern, 0, plan.kick);
    LayChannel(pattern, 1, plan.beat);
    LayChannel(pattern, 2, plan.acid);
    LayChannel(pattern, 3, plan.chords);
    patterns.push_back(pattern);
  }
  return patterns;
}

}  // namespace composer

// Tracker-text phrases and the arrangement, position by position.
#include "score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace composer {

namespace {

// Instruments: 01 kick, 02 snare, 03 clap, 04 closed hat, 05 open hat,
// 06 hit, 07 tom, 08-11 acid saw (filter steps 0-9, closed to open), 12-13
// acid square, 14-17 pads Am F C G, 18-1B the same pads dark, 1C square
// lead, 1D stab, 1E saw lead, 1F the opening swell (one sample for the
// whole first pattern). Drums play on A-3; tuned sounds are pitched so A-2
// is A.
// A phrase is one bar: 16 rows, one beat a line.
struct Phrase {
  std::string_view name;
  std::array<std::string_view, 16> rows;
};

// The tables are laid out as a tracker shows them, four rows a beat.
// clang-format off
constexpr std::array kPhrases{
    // Channel 1: kick and hits.
    Phrase{"speed", {"--- .. F06", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    // The kicks on rows 0 and 8 are doubled on the right (channel 2), a
    // little softer on each side, so the low end sits in the middle.
    Phrase{"kick", {"A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", "."}},
    Phrase{"kick_b", {"A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", "A-3 01 C1D", "."}},
    Phrase{"kick_c", {"A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", "A-3 01 C19",  "A-3 01 C36", ".", ".", "A-3 01 C1F",
                      "A-3 01 ...", ".", ".", "."}},
    // The peak's kick: every beat at full volume, pushes before beats 2, 3 and 4, and open hats on
    // the offbeats on the left too.
    Phrase{"kick_peak", {"A-3 01 C40", ".", "A-3 05 C36", ".",  "A-3 01 ...", ".", "A-3 05 C36", "A-3 01 C28",  "A-3 01 C40", ".", "A-3 05 C36", "A-3 01 C2C",
                         "A-3 01 ...", ".", "A-3 05 C36", "A-3 01 C28"}},
    Phrase{"hit_peak", {"A-3 06 ...", ".", "A-3 05 C36", ".",  "A-3 01 ...", ".", "A-3 05 C36", "A-3 01 C28",  "A-3 01 C40", ".", "A-3 05 C36", "A-3 01 C2C",
                         "A-3 01 ...", ".", "A-3 05 C36", "A-3 01 C28"}},
    // The peak's last bar: the kick rolls into 22.
    Phrase{"peak_roll", {"A-3 01 C40", ".", "A-3 05 C36", ".",  "A-3 01 ...", ".", "A-3 05 C36", "A-3 01 C28",  "A-3 01 C40", ".", "A-3 05 C36", "A-3 01 C2C",
                         "A-3 01 C30", "A-3 01 C34", "A-3 01 C38", "A-3 01 C40"}},
    Phrase{"kick_soft", {"A-3 01 C10", ".", ".", ".",  "A-3 01 C15", ".", ".", ".",  "A-3 01 C19", ".", ".", ".",  "A-3 01 C1D", ".", ".", "."}},
    Phrase{"hit_kick", {"A-3 06 ...", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", "."}},
    Phrase{"hit", {"A-3 06 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    // Four fills, one before each of positions 8, 14, 18 and 22: falling
    // toms; the kick dropping out under a clap roll; rising toms in eighths;
    // a kick roll under a snare roll.
    Phrase{"kick_fill", {"A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 C36", ".", "A-3 07 ...", "F-3 07 ...",
                         "A-3 01 ...", "D-3 07 ...", "C-3 07 ...", "A-2 07 ..."}},
    Phrase{"kick_stop", {"A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 C36", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"tom_rise", {"A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-2 07 ...", ".", "C-3 07 ...", ".",
                        "E-3 07 ...", ".", "G-3 07 ...", "A-3 07 ..."}},
    Phrase{"kick_roll", {"A-3 01 C36", ".", ".", ".",  "A-3 01 ...", ".", ".", ".",  "A-3 01 C36", ".", ".", ".",
                         "A-3 01 C22", "A-3 01 C28", "A-3 01 C2D", "A-3 01 C33"}},
    Phrase{"hit_fade", {"A-3 06 ...", ".", ".", ".",  ".", ".", ".", ".",  "--- .. A01", ".", "--- .. A01", ".",
                        "--- .. A02", ".", "--- .. A02", "."}},
    Phrase{"kick_build", {"A-3 01 C15", ".", ".", ".",  "A-3 01 C1D", ".", ".", ".",  "A-3 01 C23", ".", "A-3 01 C28", ".",
                          "A-3 01 C36", ".", "A-3 01 C32", "."}},
    Phrase{"kick_pulse", {".", ".", ".", ".",  ".", ".", ".", ".",  "A-3 01 C10", "A-3 01 C15", "A-3 01 C19", "A-3 01 C1E",
                          "A-3 01 C22", "A-3 01 C26", "A-3 01 C36", "A-3 01 C2E"}},

    // Channel 2: snare, clap and hats; the clap or snare sits on rows 4 and 12.
    Phrase{"tempo", {"--- .. F7D", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"hats", {".", ".", "A-3 04 ...", ".",  ".", ".", "A-3 04 ...", ".",  ".", ".", "A-3 04 ...", ".",  ".", ".", "A-3 04 ...", "."}},
    Phrase{"hats_busy", {"A-3 01 C36", ".", "A-3 04 ...", "A-3 04 C18",  ".", ".", "A-3 04 ...", ".",  "A-3 01 C36", ".", "A-3 04 ...", "A-3 04 C18",
                         ".", ".", "A-3 04 ...", "A-3 04 C20"}},
    Phrase{"beat_snare", {"A-3 01 C36", ".", "A-3 04 ...", ".",  "A-3 02 ...", ".", "A-3 04 ...", ".",  "A-3 01 C36", ".", "A-3 04 ...", ".",
                          "A-3 02 ...", ".", "A-3 04 ...", "."}},
    Phrase{"beat_clap", {"A-3 01 C36", "A-3 04 C2C", "A-3 04 ...", "A-3 04 C18",  "A-3 03 ...", "A-3 04 C2C", "A-3 04 ...", "A-3 04 C18",
                         "A-3 01 C36", "A-3 04 C2C", "A-3 04 ...", "A-3 04 C18",  "A-3 03 ...", "A-3 04 C2C", "A-3 04 ...", "A-3 04 C28"}},
    // The theme's beat: the hats a little softer, under the lead.
    Phrase{"beat_theme", {"A-3 01 C36", "A-3 04 C20", "A-3 04 ...", "A-3 04 C18",  "A-3 03 ...", "A-3 04 C20", "A-3 04 ...", "A-3 04 C18",
                         "A-3 01 C36", "A-3 04 C20", "A-3 04 ...", "A-3 04 C18",  "A-3 03 ...", "A-3 04 C20", "A-3 04 ...", "A-3 04 C28"}},
    Phrase{"beat_open", {"A-3 01 C36", ".", "A-3 05 C30", ".",  "A-3 03 ...", ".", "A-3 05 C30", "A-3 04 C20",
                         "A-3 01 C36", ".", "A-3 05 C30", ".",  "A-3 03 ...", ".", "A-3 05 C30", "A-3 04 C20"}},
    Phrase{"beat_peak", {"A-3 01 C40", "A-3 04 C34", "A-3 05 C38", "A-3 04 C38",  "A-3 03 ...", "A-3 04 C34", "A-3 05 C38", "A-3 04 C38",
                         "A-3 01 C40", "A-3 04 C34", "A-3 05 C38", "A-3 04 C38",  "A-3 03 ...", "A-3 04 C34", "A-3 05 C38", "A-3 03 C20"}},
    Phrase{"claps", {".", ".", ".", ".",  "A-3 03 ...", ".", ".", ".",  ".", ".", "A-3 04 C0C", ".",  "A-3 03 ...", ".", "A-3 04 C10", "."}},
    Phrase{"claps_soft", {".", ".", ".", ".",  "A-3 03 C24", ".", ".", ".",  ".", ".", "A-3 04 C10", ".",  "A-3 03 C24", ".", "A-3 04 C18", "."}},
    Phrase{"claps_dry", {".", ".", ".", ".",  "A-3 03 C20", ".", ".", ".",  ".", ".", ".", ".",  "A-3 03 C20", ".", ".", "A-3 03 C10"}},
    Phrase{"clap_build", {".", ".", ".", ".",  "A-3 03 C20", ".", ".", ".",  "A-3 03 C14", ".", "A-3 03 C1C", ".",
                          "A-3 03 C24", ".", "A-3 03 C2C", "A-3 03 C34"}},
    Phrase{"snare_fill", {"A-3 01 C36", ".", "A-3 04 ...", ".",  "A-3 03 ...", ".", "A-3 04 ...", ".",
                          "A-3 02 C18", "A-3 02 C1C", "A-3 02 C20", "A-3 02 C24",  "A-3 02 C28", "A-3 02 C2A", "A-3 02 C2C", "A-3 02 C30"}},
    Phrase{"clap_roll", {"A-3 01 C36", ".", "A-3 04 ...", ".",  "A-3 03 ...", ".", "A-3 04 ...", ".",
                         "A-3 03 C14", ".", "A-3 03 C1C", "A-3 03 C20",  "A-3 03 C28", "A-3 03 C2C", "A-3 03 C34", "A-3 03 C3C"}},
    Phrase{"open_fill", {"A-3 01 C36", ".", "A-3 05 C24", ".",  "A-3 03 ...", ".", "A-3 05 C24", ".",
                         "A-3 02 C20", ".", "A-3 02 C28", ".",  "A-3 03 ...", "A-3 02 C30", "A-3 05 C30", "A-3 02 C38"}},
    Phrase{"peak_fill", {"A-3 01 C40", "A-3 04 C30", "A-3 05 C38", "A-3 04 C38",  "A-3 03 ...", "A-3 04 C30", "A-3 05 C38", "A-3 04 C38",
                         "A-3 02 C30", "A-3 02 C34", "A-3 02 C38", "A-3 02 C3C",  "A-3 03 ...", "A-3 02 C3C", "A-3 02 C40", "A-3 02 C40"}},
    Phrase{"snare_roll", {"A-3 02 C10", ".", "A-3 02 C14", ".",  "A-3 02 C24", ".", "A-3 02 C18", ".",
                          "A-3 02 C1C", "A-3 02 C1C", "A-3 02 C20", "A-3 02 C20",  "A-3 02 C2C", "A-3 02 C28", "A-3 02 C2C", "A-3 02 C30"}},

    // Channel 3: the 303. Written on the closed filter (08); the arrangement
    // adds the filter step to the instrument with "+n".
    // An accent is the full volume, C40, on a note that otherwise plays at
    // the sample's volume of 32 (6 dB lower); on the saw it also plays two
    // filter steps brighter. At most a third of a bar's notes are accented.
    Phrase{"acid_dry", {".", ".", "A-2 12 ...", "A-2 12 C1D",  ".", ".", "A-2 12 ...", "A-3 12 C36",
                        ".", ".", "A-2 12 ...", "G-2 12 ...",  ".", ".", "C-3 12 C36", "A-2 12 310"}},
    Phrase{"acid_a", {".", ".", "A-2 08 ...", "A-2 08 C1D",  ".", "A-3 08 C40", "A-2 08 ...", "G-2 08 310",
                      ".", "C-3 08 ...", "A-2 08 C40", "A-2 08 C1D",  ".", "E-3 08 C40", "D-3 08 310", "C-3 08 ..."}},
    Phrase{"acid_a2", {".", ".", "A-2 08 ...", "C-3 08 C40",  ".", "A-2 08 ...", "A-3 08 C40", "G-3 08 310",
                       ".", "E-3 08 ...", "A-2 08 ...", "A-2 08 C19",  ".", "G-2 08 ...", "A-2 08 C40", "C-3 08 310"}},
    Phrase{"acid_low", {"A-1 08 C19", ".", "A-1 08 C0E", ".",  ".", ".", "A-2 08 C1D", "A-1 08 308",
                        ".", ".", "A-1 08 C19", ".",  "C-2 08 C19", ".", "E-2 08 C1D", "D-2 08 308"}},
    Phrase{"acid_b", {".", "A-2 08 ...", "A-2 08 C19", "A-3 08 C40",  ".", "A-2 08 ...", "D#3 08 ...", "E-3 08 308",
                      ".", "A-2 08 C40", "G-2 08 ...", "A-2 08 310",  ".", "C-3 08 C40", "A-2 08 ...", "A-2 08 C19"}},
    Phrase{"acid_c", {"A-2 08 C19", "A-2 08 ...", "A-3 08 C40", "A-2 08 ...",  "A-2 08 C19", "G-2 08 ...", "A-2 08 C40", "C-3 08 ...",
                      "A-2 08 C19", "D-3 08 ...", "E-3 08 C40", "A-2 08 310",  "A-2 08 C19", "C-3 08 ...", "A-3 08 C40", "G-3 08 310"}},
    Phrase{"acid_d", {".", "A-2 08 C38", "A-3 08 310", "A-2 08 C38",  ".", "C-3 08 C38", "A-2 08 C38", "A-3 08 C38",
                      ".", "G-2 08 C38", "A-2 08 C38", "A-3 08 310",  ".", "E-3 08 C38", "D#3 08 C38", "E-3 08 308"}},

    // The peak: accents on the offbeats, slides and octave jumps, on the
    // most open and resonant steps.
    Phrase{"acid_peak", {"A-2 08 ...", "A-3 08 310", "A-2 08 ...", "A-3 08 C40",  "C-3 08 310", "A-2 08 C40", "A-3 08 ...", "G-3 08 310",
                         "A-2 08 C40", "A-3 08 ...", "E-3 08 310", "A-2 08 C40",  "D#3 08 ...", "E-3 08 308", "A-3 08 C40", "G-3 08 310"}},
    // The second break's line, alone on both sides: long slides, room for
    // the filter to be heard moving.
    Phrase{"acid_solo", {"A-2 08 C1D", ".", "A-3 08 310", "A-2 08 ...",  ".", "C-3 08 ...", "A-2 08 308", "E-3 08 C1D",
                         ".", "A-2 08 ...", "A-3 08 306", ".",  "G-3 08 ...", "E-3 08 C1D", "A-2 08 306", "C-3 08 ..."}},
    Phrase{"acid_sweep", {".", ".", "A-2 08 C1F", ".",  ".", ".", "A-3 08 C2A", "A-2 08 C19",
                          ".", ".", "C-3 08 C1F", ".",  ".", "E-3 08 C2A", "D-3 08 310", "."}},
    // The 303's teaser under the opening logos, closed and soft, between the hats.
    Phrase{"tease_hats", {"C-3 08 C14", ".", "A-3 04 ...", ".",  "C-3 08 C10", ".", "A-3 04 ...", ".",  "C-3 08 C14", ".", "A-3 04 ...", "G-2 08 C0C",
                          "C-3 08 C10", ".", "A-3 04 ...", "."}},
    Phrase{"acid_last", {"A-2 08 C2A", ".", ".", "A-2 08 C1D",  ".", ".", "G-2 08 C15", ".",
                         ".", "E-2 08 C0E", ".", ".",  "A-1 08 C07", ".", ".", "."}},

    // Channel 4: pads, the polite square tune, stabs and the lead.
    Phrase{"swell", {"A-2 1F ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_am", {"A-2 14 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_f", {"A-2 15 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_c", {"A-2 16 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"pad_g", {"A-2 17 ...", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", ".",  ".", ".", ".", "."}},
    Phrase{"square_1", {"E-3 1C EC3", ".", "E-3 1C EC3", ".",  "D-3 1C EC3", ".", "C-3 1C EC3", ".",
                        "D-3 1C EC3", ".", "E-3 1C EC3", ".",  "A-2 1C ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"square_2", {"F-3 1C EC3", ".", "F-3 1C EC3", ".",  "E-3 1C EC3", ".", "D-3 1C EC3", ".",
                        "C-3 1C EC3", ".", "D-3 1C EC3", ".",  "C-3 1C ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"square_3", {"G-3 1C EC3", ".", "G-3 1C EC3", ".",  "E-3 1C EC3", ".", "C-3 1C EC3", ".",
                        "D-3 1C EC3", ".", "E-3 1C EC3", ".",  "G-3 1C ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"square_4", {"D-3 1C EC3", ".", "D-3 1C EC3", ".",  "B-2 1C EC3", ".", "G-2 1C EC3", ".",
                        "B-2 1C EC3", ".", "D-3 1C EC3", ".",  "B-2 1C ...", ".", "--- .. 443", "--- .. C00"}},
    Phrase{"fade", {"A-2 14 C1F", "--- .. A01", ".", "--- .. A01",  ".", "--- .. A01", ".", "--- .. A01",
                    ".", "--- .. A01", ".", "--- .. A01",  ".", "--- .. A01", ".", "--- .. A01"}},
    Phrase{"stab", {".", ".", "A-2 1D ...", "A-2 1D C20",  ".", ".", "A-2 1D C30", ".",  ".", ".", "A-2 1D ...", "A-2 1D C20",
                    ".", "A-2 1D C30", "A-2 1D C30", "."}},
    Phrase{"stab_peak", {".", "A-2 1D C24", "A-2 1D C40", "A-2 1D C2C",  ".", "A-2 1D C24", "A-2 1D C40", "A-2 1D C30",
                         ".", "A-2 1D C24", "A-2 1D C40", "A-2 1D C2C",  ".", "A-2 1D C30", "A-2 1D C40", "A-2 1D C30"}},
    // The riser into the peak: the bright pad gliding up over an octave as it
    // grows louder.
    Phrase{"riser", {"A-2 14 C10", "--- .. 102", "--- .. C16", "--- .. 102",  "--- .. C1C", "--- .. 103", "--- .. C22", "--- .. 103",
                     "--- .. C28", "--- .. 104", "--- .. C2E", "--- .. 104",  "--- .. C34", "--- .. 106", "--- .. C3A", "--- .. 108"}},
    Phrase{"lead_1", {"A-3 1E ...", ".", ".", "G-3 1E ...",  ".", ".", "E-3 1E ...", ".",  ".", ".", "D-3 1E ...", ".",  "E-3 1E ...", ".", "C-3 1E ...", "."}},
    Phrase{"lead_2", {"C-3 1E ...", ".", ".", "A-2 1E ...",  ".", ".", "C-3 1E ...", ".",  ".", ".", "F-3 1E ...", ".",  "E-3 1E ...", ".", "--- .. C00", "."}},
    Phrase{"lead_3", {"G-3 1E ...", ".", ".", "E-3 1E ...",  ".", ".", "C-3 1E ...", ".",  "D-3 1E ...", ".", "E-3 1E ...", ".",  "G-3 1E ...", ".", ".", "."}},
    Phrase{"lead_4", {"D-3 1E ...", ".", ".", "B-2 1E ...",  ".", ".", "G-2 1E ...", ".",  ".", ".", "B-2 1E ...", ".",  "D-3 1E ...", ".", "E-3 1E 308", "."}},
    Phrase{"lead_7", {"G-3 1E ...", ".", ".", "A-3 1E ...",  ".", ".", "G-3 1E ...", ".",  "E-3 1E ...", ".", ".", ".",  "C-3 1E ...", ".", ".", "."}},
    Phrase{"lead_8", {"D-3 1E ...", ".", ".", ".",  "B-2 1E ...", ".", ".", ".",  "C-3 1E ...", ".", "B-2 1E ...", ".",  "A-2 1E ...", ".", "--- .. 443", "--- .. 443"}},
};

// Four bars a channel for every position; "-" is an empty bar. A bar is a
// phrase name with optional marks, in this order: "+a" adds a to every
// instrument number (the 303's filter step, or 4 for the dark pads); "+a-b"
// moves the filter from step a on the bar's first row to b on its last,
// row by row; "^n" plays every note n semitones higher (lower if n is
// negative); a closing "~" tunes every note a few cents sharp, for the
// right-hand copy of a sound that also plays on the left.
struct Plan {
  std::string_view kick, beat, acid, chords;
};

constexpr std::array<Plan, kPositions> kArrangement{{
    // 0 logo: the swell alone and opening, on both sides.
    {"speed - - -", "tempo - - -", "swell~ - - -", "swell - - -"},
    // 1 "presents": the pads on both sides, hats, a soft kick from the second
    // bar; between the hats the 303 teases, closed, under the logos.
    {"- kick_soft kick_soft kick_soft", "hats hats tease_hats tease_hats^-5", "pad_am+4~ pad_f+4~ pad_c+4~ pad_g+4~", "pad_am pad_f pad_c pad_g"},
    // 2 title: the hit, full kick.
    {"hit_kick kick kick kick", "hats_busy hats_busy hats_busy hats_busy", "pad_am~ pad_f~ pad_c~ pad_g~", "pad_am pad_f pad_c pad_g"},
    // 3 "this isn't acid": a polite square tune over a plain beat and a soft pad.
    {"kick kick kick kick", "beat_snare beat_snare beat_snare beat_snare", "pad_am+4 pad_f+4 pad_c+4 pad_g+4",
     "square_1 square_2 square_3 square_4"},
    // 4 "now that sounds better": the 303 enters, dry.
    {"kick kick kick kick_b", "beat_snare beat_snare beat_snare beat_snare", "acid_dry acid_dry acid_dry+0-1 acid_dry+1", "- - - -"},
    // 5-7 credits, the build: claps, the filter opening note by note over
    // Am F C G, a fill of falling toms.
    {"kick kick_b kick kick_c", "beat_clap beat_clap beat_clap beat_clap", "acid_a+0-1 acid_a+0-2^-4 acid_a+1-2^-9 acid_a+1-3^-2",
     "- - - -"},
    {"kick kick_b kick kick_c", "beat_clap beat_clap beat_clap beat_clap", "acid_a+2-3 acid_a+2-4^-4 acid_a+3-4^-9 acid_a+3-5^-2",
     "pad_am+4 pad_f+4 pad_c+4 pad_g+4"},
    {"kick kick_b kick kick_fill", "beat_clap beat_clap beat_clap snare_fill", "acid_a+4-5 acid_a+4-6^-4 acid_a+5-6^-9 acid_a2+5-7^-2",
     "pad_am pad_f pad_c pad_g"},
    // 8-9 first face: full groove, the 303 on the chords' roots.
    {"hit_kick kick kick_b kick_c", "beat_clap beat_clap beat_clap beat_clap", "acid_a+4-6 acid_a+6-3^-4 acid_a+3-6^-9 acid_a2+6-4^-2",
     "pad_am pad_f pad_c pad_g"},
    {"kick kick_b kick kick_c", "beat_clap beat_clap beat_clap beat_clap", "acid_a+4-6 acid_a2+6-4^-4 acid_a+4-6^-9 acid_a2+6-5^-2",
     "pad_am pad_f pad_c pad_g"},
    // 10-11 text: break on F G Em Am, kick off, soft claps, the 303 low.
    {"hit - - -", "claps_soft claps_soft claps_soft claps_soft", "acid_low+0-1^-4 acid_low+1-0^-2 acid_low+0-2^-5 acid_low+2-1",
     "pad_f+4 pad_g+4 pad_am+4^-5 pad_am+4"},
    {"- - - kick_build", "claps_soft claps_soft claps_soft snare_roll", "acid_low+1-2^-4 acid_low+2-1^-2 acid_low+1-3^-5 acid_low+3-5",
     "pad_f+4 pad_g+4 pad_am+4^-5 pad_am"},
    // 12-13 second face: the groove back on Am G F E, a new line; the kick
    // drops out under a clap roll into the break.
    {"hit_kick kick kick_b kick_c", "beat_clap beat_clap beat_clap beat_clap", "acid_b+3-5 acid_b+5-3^-2 acid_b+3-6^-4 acid_b+6-4^-5",
     "pad_am pad_g pad_f pad_c^4"},
    {"kick kick_b kick kick_stop", "beat_clap beat_clap beat_clap clap_roll", "acid_b+4-6 acid_b+6-4^-2 acid_b+4-6^-4 acid_b+6-5^-5",
     "pad_am pad_g pad_f pad_c^4"},
    // 14-15 text: a break of its own: the 303 alone, on both sides, dry
    // claps on the beat, the filter swept up and back down, the line on the
    // roots of Am G F E in 15; a clap build into 16.
    {"hit - - -", "claps_dry claps_dry claps_dry claps_dry", "acid_solo+2-5 acid_solo+5-8 acid_solo+8-9 acid_solo+9-6",
     "acid_solo+2-5~ acid_solo+5-8~ acid_solo+8-9~ acid_solo+9-6~"},
    {"- - - -", "claps_dry claps_dry claps_dry clap_build", "acid_solo+6-3 acid_solo+3-6^-2 acid_solo+6-9^-4 acid_solo+9-7^-5",
     "acid_solo+6-3~ acid_solo+3-6^-2~ acid_solo+6-9^-4~ acid_solo+9-7^-5~"},
    // 16-17 third face: more energy, open hats, stabs; rising toms into the break.
    {"hit_kick kick_b kick kick_c", "beat_open beat_open beat_open beat_open", "acid_c+4-6 acid_c+6-4^-4 acid_c+4-7^-9 acid_c+7-5^-2",
     "stab stab^-4 stab^3 stab^-2"},
    {"kick kick_b kick tom_rise", "beat_open beat_open beat_open open_fill", "acid_c+5-7 acid_c+7-5^-4 acid_c+5-7^-9 acid_c+7-6^-2",
     "stab stab^-4 stab^3 stab^-2"},
    // 18-19 text: the longest sweep, closed to open over eight bars, the
    // line an octave down in 19 under eighth kicks rising into the peak.
    {"hit - - -", "claps_soft claps_soft claps_soft claps_soft", "acid_sweep+0-1^-4 acid_sweep+1-2^-2 acid_sweep+2-3^-5 acid_sweep+3-4",
     "pad_f+4 pad_g+4 pad_am+4^-5 pad_am+4"},
    {"- - - kick_pulse", "claps_soft claps_soft claps_soft snare_roll", "acid_sweep+4-5^-16 acid_sweep+5-6^-14 acid_sweep+6-8^-17 acid_sweep+7-9^-12",
     "pad_f+4 pad_g+4 pad_am+4^-5 riser"},
    // 20-21 fourth face: the peak, on Am G F E, the 303 wide open and
    // accented; a kick roll under a snare roll into 22.
    {"hit_peak kick_peak kick_peak kick_peak", "beat_peak beat_peak beat_peak beat_peak", "acid_peak+5-7 acid_peak+7-6^-2 acid_peak+6-7^-4 acid_peak+7-5^-5",
     "stab_peak stab_peak^-2 stab_peak^-4 stab_peak^-5"},
    {"kick_peak kick_peak kick_peak peak_roll", "beat_peak beat_peak beat_peak peak_fill", "acid_peak+6-7 acid_peak+7-5^-2 acid_peak+6-8^-4 acid_peak+8-6^-5",
     "stab_peak stab_peak^-2 stab_peak^-4 stab_peak^-5"},
    // 22-23 photo and credits: the theme on the lead, resolving to A.
    {"hit_kick kick kick_b kick", "beat_theme beat_theme beat_theme beat_theme", "acid_a+3-5 acid_a+5-3^-4 acid_a+3-5^-9 acid_a2+5-3^-2",
     "lead_1 lead_2 lead_3 lead_4"},
    {"kick kick_b kick kick_c", "beat_theme beat_theme beat_theme beat_theme", "acid_a+3-5 acid_a+4-2^-4 acid_a+2-4^-9 acid_a2+3-1",
     "lead_1 lead_2 lead_7 lead_8"},
    // 24 the end: a last hit, the pad and a 303 phrase fading with the
    // picture, silent from the second bar.
    {"hit_fade - - -", "- - - -", "acid_last+3-0 - - -", "fade - - -"},
}};
// clang-format on

const Phrase& FindPhrase(std::string_view name) {
  const auto* it = std::find_if(kPhrases.begin(), kPhrases.end(), [&](const Phrase& p) { return p.name == name; });
  if (it == kPhrases.end()) throw std::invalid_argument("no phrase \"" + std::string(name) + "\"");
  return *it;
}

struct BarMarks {
  std::string_view name;
  int from_step = 0, to_step = 0, semitones = 0;
  bool sharp = false;
};

int ParseNumber(std::string_view text, std::string_view token) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(std::string(text), &used);
    if (used == text.size()) return value;
  } catch (const std::logic_error&) {
  }
  throw std::invalid_argument("bad bar \"" + std::string(token) + "\"");
}

BarMarks ParseBar(std::string_view token) {
  BarMarks marks;
  std::string_view rest = token;
  if (rest.ends_with('~')) {
    marks.sharp = true;
    rest.remove_suffix(1);
  }
  if (const auto shift = rest.find('^'); shift != std::string_view::npos) {
    marks.semitones = ParseNumber(rest.substr(shift + 1), token);
    rest = rest.substr(0, shift);
  }
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    const std::string_view steps = rest.substr(plus + 1);
    const auto dash = steps.find('-');
    marks.from_step = ParseNumber(steps.substr(0, dash), token);
    marks.to_step = dash == std::string_view::npos ? marks.from_step : ParseNumber(steps.substr(dash + 1), token);
    rest = rest.substr(0, plus);
  }
  marks.name = rest;
  return marks;
}

using Shifts = std::array<int, kInstrumentSlots>;

// The acid saw's filter steps and how much brighter an accent plays.
constexpr int kFirstAcidSaw = 0x08, kLastAcidSaw = 0x11, kAccentSteps = 2;
// A note an octave up (written G-3 or A-3 against the line's A-2) plays its
// sample twice as fast, which doubles the filter's frequencies too. It takes
// instead the step whose envelope top is half its own (the closest there
// is), so the resonance stays where the written step puts it.
constexpr std::array<int, 10> kOctaveUpStep{0, 0, 0, 0, 0, 0, 1, 4, 6, 7};
constexpr int kOctaveUpPeriod = 143;  // G-3

void LayBar(Pattern& pattern, int channel, int bar, std::string_view token, const Shifts& note_shift) {
  if (token == "-") return;
  const BarMarks marks = ParseBar(token);
  const Phrase& phrase = FindPhrase(marks.name);
  for (int row = 0; row < 16; ++row) {
    Cell cell = ParseCell(phrase.rows[static_cast<std::size_t>(row)]);
    if (cell.instrument != 0) {
      cell.instrument += static_cast<int>(std::lround(marks.from_step + (marks.to_step - marks.from_step) * row / 15.0));
      const bool acid_saw = cell.instrument >= kFirstAcidSaw && cell.instrument <= kLastAcidSaw;
      if (acid_saw && cell.effect == 0xc && cell.param == 0x40) {
        cell.instrument = std::min(cell.instrument + kAccentSteps, kLastAcidSaw);
      }
      if (acid_saw && cell.period != 0 && cell.period <= kOctaveUpPeriod) {
        cell.instrument = kFirstAcidSaw + kOctaveUpStep[static_cast<std::size_t>(cell.instrument - kFirstAcidSaw)];
      }
      if (cell.instrument > kInstrumentSlots) throw std::invalid_argument("no such instrument in \"" + std::string(token) + "\"");
    }
    if (cell.period != 0) {
      const int moved = cell.instrument != 0 ? note_shift[static_cast<std::size_t>(cell.instrument - 1)] : 0;
      cell.period = ShiftPeriod(cell.period, marks.semitones + moved);
      // A fine slide up by one period on the note's first tick.
      if (marks.sharp && cell.effect == 0 && cell.param == 0) cell = {cell.period, cell.instrument, 0xe, 0x11};
    }
    pattern[static_cast<std::size_t>(bar * 16 + row)][static_cast<std::size_t>(channel)] = cell;
  }
}

void LayChannel(Pattern& pattern, int channel, std::string_view bars, const Shifts& note_shift) {
  int bar = 0;
  std::size_t at = 0;
  while (at < bars.size()) {
    const std::size_t end = std::min(bars.find(' ', at), bars.size());
    if (end > at) {
      if (bar >= 4) throw std::invalid_argument("more than four bars in \"" + std::string(bars) + "\"");
      LayBar(pattern, channel, bar++, bars.substr(at, end - at), note_shift);
    }
    at = end + 1;
  }
  if (bar != 4) throw std::invalid_argument("fewer than four bars in \"" + std::string(bars) + "\"");
}

// A tone portamento slides on every tick of its row but the first: five
// ticks at speed 6, the song's speed throughout.
constexpr int kSlideTicks = 5;

// Every slide lands: a 3xx's speed is raised to what reaches its note
// within the row, from the period the channel sounds when the row starts.
// A slide that starts from silence or from its own note keeps its speed.
void LandSlides(std::vector<Pattern>& patterns) {
  for (int channel = 0; channel < kChannels; ++channel) {
    int sounding = 0;
    for (Pattern& pattern : patterns) {
      for (auto& row : pattern) {
        Cell& cell = row[static_cast<std::size_t>(channel)];
        if (cell.effect == 0x3) {
          const int target = cell.period != 0 ? cell.period : sounding;
          const int distance = std::abs(target - sounding);
          if (sounding != 0 && cell.param * kSlideTicks < distance) {
            cell.param = std::min(0xff, (distance + kSlideTicks - 1) / kSlideTicks);
          }
          if (sounding != 0) sounding = target;
        } else if (cell.period != 0) {
          sounding = cell.period;
        }
      }
    }
  }
}

// An accent also decays sooner: where the row after an accented saw note is empty, the volume
// slides down there from 64 to 24 (eight a tick on five ticks), as a 303's accent falls faster
// than its plain notes.
void ShortenAccents(std::vector<Pattern>& patterns) {
  constexpr std::size_t kAcidChannel = 2;
  constexpr int kAccentFall = 0x08;
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    for (std::size_t row = 0; row < kRows; ++row) {
      const Cell& cell = patterns[p][row][kAcidChannel];
      const bool accent = cell.instrument >= kFirstAcidSaw && cell.instrument <= kLastAcidSaw && cell.period != 0 &&
                          cell.effect == 0xc && cell.param == 0x40;
      if (!accent) continue;
      const std::size_t next_pattern = row + 1 < kRows ? p : p + 1;
      if (next_pattern >= patterns.size()) continue;
      Cell& next = patterns[next_pattern][(row + 1) % kRows][kAcidChannel];
      if (next.period == 0 && next.instrument == 0 && next.effect == 0 && next.param == 0)
        next = {0, 0, 0xa, kAccentFall};
    }
  }
}

}  // namespace

std::vector<Pattern> BuildPatterns(const Shifts& note_shift) {
  std::vector<Pattern> patterns;
  for (const Plan& plan : kArrangement) {
    Pattern pattern{};
    LayChannel(pattern, 0, plan.kick, note_shift);
    LayChannel(pattern, 1, plan.beat, note_shift);
    LayChannel(pattern, 2, plan.acid, note_shift);
    LayChannel(pattern, 3, plan.chords, note_shift);
    patterns.push_back(pattern);
  }
  LandSlides(patterns);
  ShortenAccents(patterns);
  return patterns;
}

}  // namespace composer

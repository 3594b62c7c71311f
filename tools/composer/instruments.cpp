// Renders the instrument slots in the order the score numbers them.
#include "instruments.h"

#include "module.h"

#include "drums.h"
#include "tones.h"

namespace composer {

namespace {

Instrument OneShot(std::string name, const Signal& signal, int volume, int note_shift = 0) {
  return {std::move(name), ToSample(signal), volume, 0, 0, note_shift};
}

Instrument Looped(std::string name, const LoopedTone& tone, int volume, int note_shift = 0) {
  return {std::move(name), ToSample(tone.signal), volume, tone.loop_start, tone.loop_length, note_shift};
}

// The rate at which a sample sounds as written when the score's note
// (period) is moved by shift semitones: the rate of the moved note.
double RateForShift(int period, int shift) { return RateOfPeriod(ShiftPeriod(period, shift)); }

// Chord notes for the pads, in Hz.
const std::vector<double> kChordAm{110.00, 220.00, 261.63, 329.63};
const std::vector<double> kChordF{87.31, 174.61, 220.00, 261.63};
const std::vector<double> kChordC{130.81, 196.00, 261.63, 329.63};
const std::vector<double> kChordG{98.00, 196.00, 246.94, 293.66};
constexpr double kBrightPad_hz = 2800.0;
constexpr double kDarkPad_hz = 650.0;
// The 303's filter steps, closed to open, so that a line can move through
// them note by note: the envelope's top (where the resonance sings) rises
// a fifth of an octave a step up to step 6, then half an octave a step, so
// the peak's steps 7 to 9 span an octave; the resonance grows as the filter
// opens, and the square has two steps. Every step is saturated hard, so the
// line is dense at a modest sample volume.
constexpr std::array<AcidFilter, 10> kAcidSaw{{
    {150.0, 500.0, 3.400, 0.50, 4.2},
    {204.0, 575.0, 3.462, 0.46, 4.3},
    {278.0, 660.0, 3.524, 0.42, 4.4},
    {378.0, 760.0, 3.586, 0.38, 4.5},
    {514.0, 870.0, 3.648, 0.34, 4.6},
    {640.0, 1000.0, 3.710, 0.30, 8.0},
    {760.0, 1150.0, 3.772, 0.26, 8.5},
    {1000.0, 1700.0, 3.834, 0.22, 8.0},
    {1400.0, 2450.0, 3.980, 0.18, 4.0},
    {2000.0, 3500.0, 4.050, 0.14, 1.9},
}};
constexpr std::array<AcidFilter, 2> kAcidSquare{{{260.0, 1170.0, 3.9, 0.5, 4.0}, {620.0, 2790.0, 3.92, 0.36, 1.7}}};
// Every saw step plays at this volume; an accent (C40) is 6 dB louder.
constexpr int kAcidVolume = 32;
// Notes of the drums and the tuned sounds before any move.
constexpr int kDrumPeriod = 127, kTonePeriod = 254;
// One bar: 16 rows of six ticks at 125 BPM.
constexpr double kBar_s = 16 * 6 * 2.5 / 125.0;

}  // namespace

std::array<Instrument, kInstrumentSlots> BuildInstruments() {
  std::array<Instrument, kInstrumentSlots> slots;
  // The hit's crash needs no more than 10 kHz: it plays on E-3. The tom,
  // the dark pads and the swell have less treble still and play lower.
  constexpr int kHitShift = -5, kTomShift = -12, kDarkPadShift = -12, kSwellShift = -7;
  const double hit_hz = RateForShift(kDrumPeriod, kHitShift), tom_hz = RateForShift(kDrumPeriod, kTomShift);
  const double dark_hz = RateForShift(kTonePeriod, kDarkPadShift), swell_hz = RateForShift(kTonePeriod, kSwellShift);
  // slot  name                 sound                                         volume
  slots[0x00] = OneShot("kick", RenderKick(), 64);
  slots[0x01] = OneShot("snare", RenderSnare(), 64);
  slots[0x02] = OneShot("clap", RenderClap(), 64);
  slots[0x03] = OneShot("closed hat", RenderHat(0.08), 64);
  slots[0x04] = OneShot("open hat", RenderHat(0.18), 64);
  slots[0x05] = OneShot("hit", RenderHit(hit_hz), 54, kHitShift);
  slots[0x06] = OneShot("tom", RenderTom(tom_hz), 42, kTomShift);
  for (std::size_t step = 0; step < kAcidSaw.size(); ++step) {
    slots[0x07 + step] =
        OneShot("acid saw " + std::to_string(step), RenderAcid(Wave::kSaw, kAcidSaw[step]), kAcidVolume);
  }
  slots[0x11] = OneShot("acid square 0", RenderAcid(Wave::kSquare, kAcidSquare[0]), 40);
  slots[0x12] = OneShot("acid square 1", RenderAcid(Wave::kSquare, kAcidSquare[1]), 40);
  const std::array<const std::vector<double>*, 4> chords{&kChordAm, &kChordF, &kChordC, &kChordG};
  const std::array<const char*, 4> names{"Am", "F", "C", "G"};
  for (std::size_t i = 0; i < chords.size(); ++i) {
    slots[0x13 + i] = Looped(std::string("pad ") + names[i], RenderPad(*chords[i], kBrightPad_hz, 1.0, kToneRate), 36);
    slots[0x17 + i] = Looped(std::string("dark pad ") + names[i], RenderPad(*chords[i], kDarkPad_hz, 1.0, dark_hz), 30,
                             kDarkPadShift);
  }
  slots[0x1b] = Looped("square lead", RenderSquareLead(), 34);
  slots[0x1c] = OneShot("stab", RenderStab(), 64);
  slots[0x1d] = Looped("saw lead", RenderSawLead(), 23);
  slots[0x1e] =
      OneShot("intro swell", RenderSwell({kChordAm, kChordF, kChordC, kChordG}, kBar_s, swell_hz), 48, kSwellShift);
  return slots;
}

}  // namespace composer

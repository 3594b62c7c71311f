// Renders the instrument slots in the order the score numbers them.
#include "instruments.h"

#include "drums.h"
#include "tones.h"

namespace composer {

namespace {

Instrument OneShot(std::string name, const Signal& signal, int volume) {
  return {std::move(name), ToSample(signal), volume, 0, 0};
}

Instrument Looped(std::string name, const LoopedTone& tone, int volume) {
  return {std::move(name), ToSample(tone.signal), volume, tone.loop_start, tone.loop_length};
}

// Chord notes for the pads, in Hz.
const std::vector<double> kChordAm{110.00, 220.00, 261.63, 329.63};
const std::vector<double> kChordF{87.31, 174.61, 220.00, 261.63};
const std::vector<double> kChordC{130.81, 196.00, 261.63, 329.63};
const std::vector<double> kChordG{98.00, 196.00, 246.94, 293.66};
constexpr double kBrightPad_hz = 2800.0;
constexpr double kDarkPad_hz = 650.0;
// The 303's filter steps, closed to open, a third of an octave or so apart
// so that a line can move through them note by note; the square has two.
constexpr std::array kAcidSaw_hz{150.0, 204.0, 278.0, 378.0, 514.0, 699.0, 951.0, 1294.0, 1760.0, 2400.0};
constexpr std::array kAcidSquare_hz{260.0, 620.0};
// One bar: 16 rows of six ticks at 125 BPM.
constexpr double kBar_s = 16 * 6 * 2.5 / 125.0;

}  // namespace

std::array<Instrument, kInstrumentSlots> BuildInstruments() {
  std::array<Instrument, kInstrumentSlots> slots;
  // slot  name                 sound                                         volume
  slots[0x00] = OneShot("kick", RenderKick(), 64);
  slots[0x01] = OneShot("snare", RenderSnare(), 56);
  slots[0x02] = OneShot("clap", RenderClap(), 60);
  slots[0x03] = OneShot("closed hat", RenderHat(0.05), 64);
  slots[0x04] = OneShot("open hat", RenderHat(0.18), 44);
  slots[0x05] = OneShot("hit", RenderHit(), 60);
  slots[0x06] = OneShot("tom", RenderTom(), 48);
  for (std::size_t step = 0; step < kAcidSaw_hz.size(); ++step) {
    // The line grows louder and harder as the filter opens, as a real one
    // through a driven mixer channel does.
    const int volume = 30 + 3 * static_cast<int>(step);
    const double drive = 1.6 + 0.35 * static_cast<double>(step);
    slots[0x07 + step] =
        OneShot("acid saw " + std::to_string(step), RenderAcid(Wave::kSaw, kAcidSaw_hz[step], drive), volume);
  }
  slots[0x11] = OneShot("acid square 0", RenderAcid(Wave::kSquare, kAcidSquare_hz[0], 2.0), 48);
  slots[0x12] = OneShot("acid square 1", RenderAcid(Wave::kSquare, kAcidSquare_hz[1], 2.0), 48);
  slots[0x13] = Looped("pad Am", RenderPad(kChordAm, kBrightPad_hz), 22);
  slots[0x14] = Looped("pad F", RenderPad(kChordF, kBrightPad_hz), 22);
  slots[0x15] = Looped("pad C", RenderPad(kChordC, kBrightPad_hz), 22);
  slots[0x16] = Looped("pad G", RenderPad(kChordG, kBrightPad_hz), 22);
  slots[0x17] = Looped("dark pad Am", RenderPad(kChordAm, kDarkPad_hz), 20);
  slots[0x18] = Looped("dark pad F", RenderPad(kChordF, kDarkPad_hz), 20);
  slots[0x19] = Looped("dark pad C", RenderPad(kChordC, kDarkPad_hz), 20);
  slots[0x1a] = Looped("dark pad G", RenderPad(kChordG, kDarkPad_hz), 20);
  slots[0x1b] = Looped("square lead", RenderSquareLead(), 30);
  slots[0x1c] = OneShot("stab", RenderStab(), 60);
  slots[0x1d] = Looped("saw lead", RenderSawLead(), 20);
  slots[0x1e] = OneShot("intro swell", RenderSwell({kChordAm, kChordF, kChordC, kChordG}, kBar_s), 40);
  return slots;
}

}  // namespace composer

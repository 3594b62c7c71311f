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
  for (int step = 0; step < 6; ++step) {
    slots[static_cast<std::size_t>(0x07 + step)] =
        OneShot("acid saw " + std::to_string(step), RenderAcid(Wave::kSaw, step), 48);
  }
  slots[0x0d] = OneShot("acid square 1", RenderAcid(Wave::kSquare, 1), 48);
  slots[0x0e] = OneShot("acid square 3", RenderAcid(Wave::kSquare, 3), 48);
  slots[0x0f] = Looped("pad Am", RenderPad(kChordAm, kBrightPad_hz), 26);
  slots[0x10] = Looped("pad F", RenderPad(kChordF, kBrightPad_hz), 26);
  slots[0x11] = Looped("pad C", RenderPad(kChordC, kBrightPad_hz), 26);
  slots[0x12] = Looped("pad G", RenderPad(kChordG, kBrightPad_hz), 26);
  slots[0x13] = Looped("dark pad Am", RenderPad(kChordAm, kDarkPad_hz), 32);
  slots[0x14] = Looped("dark pad F", RenderPad(kChordF, kDarkPad_hz), 32);
  slots[0x15] = Looped("dark pad C", RenderPad(kChordC, kDarkPad_hz), 32);
  slots[0x16] = Looped("dark pad G", RenderPad(kChordG, kDarkPad_hz), 32);
  slots[0x17] = Looped("square lead", RenderSquareLead(), 30);
  slots[0x18] = OneShot("stab", RenderStab(), 60);
  slots[0x19] = Looped("saw lead", RenderSawLead(), 30);
  slots[0x1a] = OneShot("intro swell", RenderSwell({kChordAm, kChordF, kChordC, kChordG}, kBar_s), 40);
  return slots;
}

}  // namespace composer

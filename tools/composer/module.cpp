// Encodes cells, patterns, sample headers and data as a 4-channel module.
#include "module.h"

#include <algorithm>
#include <stdexcept>

namespace composer {

namespace {

// ProTracker periods, finetune 0, C-1 to B-3.
constexpr std::array<int, 36> kPeriods{
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
// Two characters a semitone, so semitone n starts at 2n; naturals are padded with "-".
constexpr std::string_view kNoteNames = "C-C#D-D#E-F-F#G-G#A-A#B-";

// Takes upper-case digits only; an empty text gives 0.
int Hex(std::string_view text) {
  int value = 0;
  for (char c : text) {
    value *= 16;
    if (c >= '0' && c <= '9') value += c - '0';
    else if (c >= 'A' && c <= 'F') value += c - 'A' + 10;
    else throw std::invalid_argument("bad hex digit in \"" + std::string(text) + "\"");
  }
  return value;
}

bool Empty(std::string_view field) { return field.find_first_not_of(".-") == std::string_view::npos; }

// High byte first, as the module format stores its words; bits above the sixteenth are lost.
void PutWord(std::vector<uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Fills exactly width bytes, cutting longer text and padding shorter text with zeros, so the
// fields after it keep their offsets.
void PutText(std::vector<uint8_t>& out, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

int PeriodOfNote(std::string_view note) {
  if (note.size() != 3 || note[2] < '1' || note[2] > '3') {
    throw std::invalid_argument("bad note \"" + std::string(note) + "\"");
  }
  for (std::size_t semitone = 0; semitone < 12; ++semitone) {
    if (kNoteNames.substr(semitone * 2, 2) == note.substr(0, 2)) {
      // "C#2" is octave index 1 and semitone 1, so entry 13, period 404.
      return kPeriods[static_cast<std::size_t>(note[2] - '1') * 12 + semitone];
    }
  }
  throw std::invalid_argument("bad note \"" + std::string(note) + "\"");
}

// Moves by table index, since periods aren't evenly spaced: 127 (A-3) is entry 33, and five
// semitones down is entry 28, 170 (E-3). A period that isn't in the table is rejected as well.
int ShiftPeriod(int period, int semitones) {
  const auto* at = std::find(kPeriods.begin(), kPeriods.end(), period);
  const auto index = (at - kPeriods.begin()) + semitones;
  if (at == kPeriods.end() || index < 0 || index >= static_cast<std::ptrdiff_t>(kPeriods.size())) {
    throw std::invalid_argument("note out of range after transposing by " + std::to_string(semitones));
  }
  return kPeriods[static_cast<std::size_t>(index)];
}

Cell ParseCell(std::string_view text) {
  Cell cell;
  if (text == "." || text.empty()) return cell;
  if (text.size() != 10 || text[3] != ' ' || text[6] != ' ') {
    throw std::invalid_argument("bad cell \"" + std::string(text) + "\"");
  }
  // Columns are fixed: "A-2 08 C30" gives period 254, instrument 8, effect 12 and param 48.
  const std::string_view note = text.substr(0, 3), instrument = text.substr(4, 2), effect = text.substr(7, 3);
  if (!Empty(note)) cell.period = PeriodOfNote(note);
  if (!Empty(instrument)) cell.instrument = Hex(instrument);
  if (!Empty(effect)) {
    cell.effect = Hex(effect.substr(0, 1));
    cell.param = Hex(effect.substr(1, 2));
  }
  if (cell.instrument > kInstrumentSlots) throw std::invalid_argument("no such instrument");
  return cell;
}

// Order is the format here: 1084 bytes of title, sample headers, order table and tag, then 1024
// bytes a pattern, then the sample data.
std::vector<uint8_t> WriteModule(const Module& module) {
  std::vector<uint8_t> out;
  PutText(out, module.title, 20);
  for (const Instrument& inst : module.instruments) {
    PutText(out, inst.name, 22);
    // Lengths and loop points are stored in two-byte words, hence the halving.
    PutWord(out, inst.data.size() / 2);
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(inst.volume));
    PutWord(out, inst.loop_length ? inst.loop_start / 2 : 0);
    // A loop length of one word is how the format marks a sample that doesn't loop.
    PutWord(out, inst.loop_length ? inst.loop_length / 2 : 1);
  }
  out.push_back(static_cast<uint8_t>(module.order.size()));
  out.push_back(127);
  // The table is always 128 bytes; unused entries are zero.
  for (std::size_t i = 0; i < 128; ++i) out.push_back(i < module.order.size() ? module.order[i] : 0);
  PutText(out, "M.K.", 4);
  for (const Pattern& pattern : module.patterns) {
    for (const auto& row : pattern) {
      for (const Cell& c : row) {
        // The instrument number is split over two bytes: its high digit sits above the period's
        // top bits, its low digit above the effect. Instrument 1F, period 254, effect C30 becomes
        // 10 FE FC 30.
        out.push_back(static_cast<uint8_t>((c.instrument & 0xf0) | (c.period >> 8)));
        out.push_back(static_cast<uint8_t>(c.period & 0xff));
        out.push_back(static_cast<uint8_t>(((c.instrument & 0x0f) << 4) | c.effect));
        out.push_back(static_cast<uint8_t>(c.param));
      }
    }
  }
  for (const Instrument& inst : module.instruments) {
    // An odd last byte is dropped to agree with the word count in the header; one byte too many
    // would shift every later sample, as samples are found only by adding up lengths.
    for (std::size_t i = 0; i < inst.data.size() / 2 * 2; ++i) out.push_back(static_cast<uint8_t>(inst.data[i]));
  }
  return out;
}

}  // namespace composer

// The setup's questions: the card, then as far as the card needs them its
// port, IRQ, DMA channel, mixing rate and output mode.
#include <cctype>
#include <cstdio>

#include "music/setup.h"
#include "music/sound_kit.h"

namespace music {
namespace {

// IRQ lines and DMA channels offered, in list order.
constexpr std::array<int16_t, 10> kIrqChoices{2, 3, 4, 5, 7, 9, 10, 11, 12, 15};
constexpr std::array<int16_t, 6> kDmaChoices{0, 1, 3, 5, 6, 7};

// Mixing rates offered; "Other" follows them in the list.
constexpr std::array<uint16_t, 7> kRateChoices{8000, 11025, 16000, 22050, 32000, 38000, 44100};
// An index into kRateChoices, so 6 preselects 44100; it has to move along when rates are added or
// removed before that entry.
constexpr int kDefaultRateChoice = 6;

// Output modes, in list order.
struct ModeChoice {
  const char* name;
  uint16_t mode;
};
// The order matters beyond display: AskOutputMode preselects the last mono entry a device
// supports, so 16-bit mono is preferred to 8-bit mono where both are offered.
constexpr std::array<ModeChoice, 4> kModeChoices{{
    {"8-bit mono", kMode8Bit | kModeMono},
    {"8-bit stereo", kMode8Bit | kModeStereo},
    {"16-bit mono", kMode16Bit | kModeMono},
    {"16-bit stereo", kMode16Bit | kModeStereo},
}};

// Checked at compile time because AskOutputMode indexes its list with whatever ListMenu returns.
// With an empty list, Enter would yield 0 and read past the end.
constexpr bool EveryOutputQuestionHasAnEntry() {
  for (const SoundDevice& device : kSoundDevices) {
    if ((device.setup_questions & kAskOutputMode) == 0) continue;
    bool any = false;
    // A choice counts only if none of its bits is missing from the device's modes; sharing some
    // bits is not enough.
    for (const ModeChoice& choice : kModeChoices) any |= (choice.mode & ~device.supported_modes) == 0;
    if (!any) return false;
  }
  return true;
}
static_assert(EveryOutputQuestionHasAnEntry());

constexpr std::string_view kPortPrompt = "Enter Sound Card I/O Port Address (in HEXADECIMAL)";
constexpr std::string_view kRatePrompt = "Enter Mixing Rate (in DECIMAL)";

// The entry of `value` in `choices`, or the first.
template <typename T, std::size_t N>
int IndexOf(const std::array<T, N>& choices, int value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (choices[i] == value) return static_cast<int>(i);
  }
  return 0;
}

// The card list's entry for a device's card model, or -1.
int CardEntryIndex(int device, int card_type) {
  // Both checks come before the table is indexed. Card types count from 1, so 0 and -1 give no
  // entry.
  if (device < 0 || device >= kDeviceCount) return -1;
  if (card_type < 1 || card_type > kSoundDevices[device].card_count) return -1;
  int index = 0;
  // Skips the models of all earlier devices. If two devices before this one have 1 and 2 models,
  // card type 1 lands on entry 3 + 1 - 1 = 3.
  for (int d = 0; d < device; ++d) index += kSoundDevices[d].card_count;
  return index + card_type - 1;
}

// Asks until the box is left with Esc (false) or holds a valid entry.
template <typename Valid>
bool AskUntilValid(platform::Pc& pc, std::string_view prompt, int max_length, std::string& text,
                   bool (*accepts)(uint8_t character), Valid valid) {
  while (true) {
    // InputBox clears `text` on each call, so a rejected entry has to be typed anew. After Esc,
    // `text` may hold a partial entry, which callers must not use.
    if (InputBox(pc, prompt, max_length, text, accepts) == 0) return false;
    if (valid(text)) return true;
  }
}

bool HexDigit(uint8_t character) { return std::isxdigit(character) != 0; }
bool DecimalDigit(uint8_t character) { return character >= '0' && character <= '9'; }

// Empty text passes; AskPort turns it into port 0.
bool AllHex(const std::string& text) {
  for (char c : text) {
    if (!HexDigit(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

// The box limits input to five digits, so `value` stays at or below 99999 and cannot overflow.
// 65535 passes, 70000 makes the box ask again. Empty text counts as 0.
bool DecimalRate(const std::string& text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 65535;
}

bool AskPort(SoundKitState& state, int device) {
  const SoundDevice& table = kSoundDevices[device];
  std::vector<std::string> entries;
  int highlighted = 0;
  for (int i = 0; i < table.port_count; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%03Xh", table.ports_offered[i]);
    entries.emplace_back(name);
    // Relies on DetectDevicePorts having filled the device's state first; a port not in the list
    // leaves the first entry highlighted.
    if (table.ports_offered[i] == state.devices[device].io_port) highlighted = i;
  }
  entries.emplace_back("Other");
  const int chosen = ListMenu(*state.pc, "Select Sound Card I/O Port Address", entries, highlighted);
  if (chosen < 0) return false;
  if (chosen < table.port_count) {
    state.config.io_port = static_cast<int16_t>(table.ports_offered[chosen]);
    return true;
  }
  std::string text;
  // Esc in this box does not end the setup: the port keeps its earlier value and the next question
  // follows.
  if (AskUntilValid(*state.pc, kPortPrompt, 3, text, HexDigit, AllHex)) {
    // Three hex digits reach at most FFF (4095), which fits the signed field. Empty text is
    // handled apart because std::stoi throws on it.
    state.config.io_port = text.empty() ? int16_t{0} : static_cast<int16_t>(std::stoi(text, nullptr, 16));
  }
  return true;
}

// `current` only picks the highlighted entry; `field` is written on Enter alone, so Esc leaves the
// configuration's value untouched.
template <typename T, std::size_t N>
bool AskNumber(SoundKitState& state, std::string_view title, const std::array<T, N>& choices, int current,
               int16_t& field) {
  std::vector<std::string> entries;
  for (T choice : choices) entries.push_back(std::to_string(choice));
  const int chosen = ListMenu(*state.pc, title, entries, IndexOf(choices, current));
  if (chosen < 0) return false;
  field = choices[chosen];
  return true;
}

bool AskMixingRate(SoundKitState& state) {
  std::vector<std::string> entries;
  for (uint16_t rate : kRateChoices) entries.push_back(std::to_string(rate) + "Hz");
  entries.emplace_back("Other");
  const int chosen = ListMenu(*state.pc, "Select mixing rate", entries, kDefaultRateChoice);
  if (chosen < 0) return false;
  if (chosen < static_cast<int>(kRateChoices.size())) {
    state.config.mixing_rate = kRateChoices[chosen];
    return true;
  }
  std::string text;
  if (AskUntilValid(*state.pc, kRatePrompt, 5, text, DecimalDigit, DecimalRate)) {
    // DecimalRate has already limited the value to 65535, so the cast loses nothing.
    state.config.mixing_rate = text.empty() ? uint16_t{0} : static_cast<uint16_t>(std::stoul(text));
  }
  return true;
}

bool AskOutputMode(SoundKitState& state, int device) {
  std::vector<std::string> entries;
  // Runs parallel to `entries`: unsupported modes are skipped, so a list index is no index into
  // kModeChoices.
  std::vector<uint16_t> modes;
  int highlighted = 0;
  for (const ModeChoice& choice : kModeChoices) {
    if ((choice.mode & ~kSoundDevices[device].supported_modes) != 0) continue;
    // Taken before the push, so the size is this entry's own index. With all four modes offered it
    // goes from 0 to 2, "16-bit mono".
    if ((choice.mode & kModeMono) != 0) highlighted = static_cast<int>(entries.size());
    entries.emplace_back(choice.name);
    modes.push_back(choice.mode);
  }
  const int chosen = ListMenu(*state.pc, "Select output mode", entries, highlighted);
  if (chosen < 0) return false;
  state.config.output_mode = modes[chosen];
  return true;
}

// The card question; yields the chosen device, or -1 for Esc.
int AskCard(SoundKitState& state) {
  const uint16_t failure = DetectSoundDevice(state);
  if (failure != 0) SoundErrorExit(state, failure);
  // Detection reports its device through the configuration, so it is read here, before the user's
  // choice overwrites it.
  const int detected = state.config.device_number;
  const int detected_entry =
      detected >= 0 && detected < kDeviceCount ? CardEntryIndex(detected, state.devices[detected].card_type) : -1;
  const std::vector<std::string> entries = CardEntries();
  const int chosen = ListMenu(*state.pc, "Select Sound Card", entries, detected_entry < 0 ? 0 : detected_entry);
  if (chosen < 0) return -1;
  // Undoes CardEntryIndex by stepping over whole devices. With 1 and 2 models in the first two,
  // entry 2 gives device 1, first entry 1 and card type 2.
  int device = 0;
  int first_entry = 0;
  while (chosen >= first_entry + kSoundDevices[device].card_count) first_entry += kSoundDevices[device++].card_count;
  state.config.device_number = static_cast<int16_t>(device);
  state.config.card_type = static_cast<int16_t>(chosen - first_entry + 1);
  state.current_device = device;
  // Detection has already filled the detected device's state; another device needs its starting
  // port, IRQ and DMA set before the later menus highlight them.
  if (device != detected) DetectDevicePorts(state, device);
  return device;
}

}  // namespace

// CardEntryIndex and AskCard count entries in this same order, so the three must change together.
std::vector<std::string> CardEntries() {
  std::vector<std::string> entries;
  for (const SoundDevice& device : kSoundDevices) {
    for (int i = 0; i < device.card_count; ++i) entries.emplace_back(device.card_names[i]);
  }
  return entries;
}

// Yields 1 when the questions are done, 0 when a menu is left with Esc. Answers go into the
// configuration one by one, so after 0 it may be partly changed.
uint16_t RunSoundSetup(SoundKitState& state) {
  DrawSetupScreen(*state.pc);
  const int device = AskCard(state);
  if (device < 0) return 0;
  const uint8_t questions = kSoundDevices[device].setup_questions;
  const DeviceState& current = state.devices[device];
  // A question the device does not ask is skipped and leaves its field as it was.
  if ((questions & kAskPort) != 0 && !AskPort(state, device)) return 0;
  if ((questions & kAskIrq) != 0 &&
      !AskNumber(state, "Select Sound Card IRQ Number", kIrqChoices, current.irq_number, state.config.irq_number)) {
    return 0;
  }
  if ((questions & kAskDma) != 0 && !AskNumber(state, "Select Sound Card DMA Channel Number", kDmaChoices,
                                               current.dma_channel, state.config.dma_channel)) {
    return 0;
  }
  if ((questions & kAskMixingRate) != 0 && !AskMixingRate(state)) return 0;
  if ((questions & kAskOutputMode) != 0 && !AskOutputMode(state, device)) return 0;
  return 1;
}

}  // namespace music

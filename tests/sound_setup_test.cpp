// The first-run sound setup on the headless PC: the questions each card asks,
// what the answers put into the configuration, the boxes, the list and the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/program.h"
#include "demo/startup.h"
#include "music/setup.h"
#include "music/sound_kit.h"
#include "platform/core/charset.h"
#include "platform/core/headless_pc.h"
#include "platform/player/headless_music.h"
#include "test_support.h"

namespace {

using platform::TypedKey;
// A key is a character code and a scan code. The arrows have character 0, so only the scan code
// tells them apart.
constexpr TypedKey kUp{0, platform::scan::Up};
constexpr TypedKey kDown{0, platform::scan::Down};
constexpr TypedKey kLeft{0, platform::scan::Left};
constexpr TypedKey kEnter{13, platform::scan::Enter};
constexpr TypedKey kEsc{27, platform::scan::Esc};
constexpr TypedKey kBackspace{8, platform::scan::Backspace};
// Must match the number of entries in the card list, because Keys uses it as the number of Ups
// that surely reach the top.
constexpr int kCardCount = 11;

// Keys from words: "up", "down", "left", "enter", "esc", "bs"; "card:N" picks
// card entry N whatever the list highlights first; any other word is typed.
std::vector<TypedKey> Keys(std::string_view words) {
  // Words are split at blanks, so a blank only separates and cannot be typed: "2G xA.0" gives the
  // six characters 2, G, x, A, dot and 0.
  std::vector<TypedKey> keys;
  std::istringstream in{std::string(words)};
  std::string word;
  while (in >> word) {
    if (word == "up") keys.push_back(kUp);
    else if (word == "down") keys.push_back(kDown);
    else if (word == "left") keys.push_back(kLeft);
    else if (word == "enter") keys.push_back(kEnter);
    else if (word == "esc") keys.push_back(kEsc);
    else if (word == "bs") keys.push_back(kBackspace);
    else if (word.starts_with("card:")) {
      // Eleven Ups reach entry 0 from any start because the highlight stops at the top; if it
      // wrapped, eleven steps in a list of eleven would end where they began. N Downs and Enter
      // follow, so "card:10" is 11 + 10 + 1 = 22 keys.
      keys.insert(keys.end(), kCardCount, kUp);
      keys.insert(keys.end(), std::stoul(word.substr(5)), kDown);
      keys.push_back(kEnter);
    } else {
      for (char c : word) keys.push_back(TypedKey{static_cast<uint8_t>(c), 0});
    }
  }
  return keys;
}

// One key every 20 ms, so that a retrace (every 14.3 ms) shows each state.
uint64_t ScheduleKeys(platform::HeadlessPc& pc, const std::vector<TypedKey>& keys) {
  // Times are absolute on the pc's virtual clock, so a second call on the same pc would lay its
  // keys over the first ones. The result is one step past the last key: 22 keys end at 440 ms and
  // 460'000 is returned, which lets a caller schedule more keys after them.
  uint64_t at_us = 20'000;
  for (const TypedKey& key : keys) {
    pc.ScheduleKeyStroke(at_us, key, 5'000);
    at_us += 20'000;
  }
  return at_us;
}

std::string Trim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

// The characters of `count` cells from `first` on a row (both from 0), trimmed.
std::string CellsText(const platform::TextScreen& screen, int row, int first, int count) {
  // Cells are copied as raw code page bytes. Only blanks at the two ends are dropped, so blanks
  // inside an entry survive and a row of blanks gives an empty string.
  std::string text;
  for (int column = first; column < first + count; ++column) {
    text.push_back(static_cast<char>(screen.Cell(column, row).character));
  }
  return Trim(text);
}

// What the window shows: the list's title and entries, the highlighted
// entry, and an input box's field when one is open. Rows counted from 0.
struct WindowView {
  // The comparison covers all five fields, so moving the highlight or typing one character already
  // makes a new view.
  std::string title;
  std::vector<std::string> entries;
  std::string highlighted;
  bool box_open = false;
  std::string box_field;
  bool operator==(const WindowView&) const = default;
};

WindowView ReadWindow(const platform::TextScreen& screen) {
  WindowView view;
  view.title = CellsText(screen, 4, 7, 66);
  // The 14 rows inside the list's frame. The highlight is recognised by attribute 0x07 in column
  // 9, one cell left of the text, and blank rows are skipped. While a box is open it covers some
  // of these rows, so entries holds true list entries only when box_open is false.
  for (int row = 6; row < 20; ++row) {
    const std::string entry = CellsText(screen, row, 10, 61);
    if (screen.Cell(9, row).attribute == 0x07) view.highlighted = entry;
    if (!entry.empty()) view.entries.push_back(entry);
  }
  // An open box: its black-on-cyan prompt row 11 (counted from 1).
  for (int column = 10; column < 70 && !view.box_open; ++column) {
    // The box is as wide as its prompt needs, so its left edge is not fixed and the whole row is
    // searched until one cell has the prompt's colour.
    view.box_open = screen.Cell(column, 10).attribute == 0x30;
  }
  if (view.box_open) {
    // The field sits between the sides of the box's inner frame.
    int left = 10;
    while (left < 70 && screen.Cell(left, 12).character != 0xB3) ++left;
    // The search for 0xB3 stays within columns 10 to 69 and so misses the window's own frame at
    // columns 8 and 71. With a 50-character prompt the sides are at 15 and 64, which leaves the 48
    // cells from column 16 for the field. If no side is found, left is 70 and right 71, and the
    // field is empty.
    int right = left + 1;
    while (right < 70 && screen.Cell(right, 12).character != 0xB3) ++right;
    view.box_field = CellsText(screen, 12, left + 1, right - left - 1);
  }
  return view;
}

// Every distinct state of the window, in the order the retraces showed them.
struct Recorder {
  // The observer set by Attach keeps a pointer to this recorder, so the recorder must stay in
  // place for as long as the pc shows frames.
  std::vector<WindowView> views;
  void Attach(platform::HeadlessPc& pc) {
    pc.SetScanOutObserver([this](platform::HeadlessPc& p, uint64_t) {
      WindowView view = ReadWindow(p.Text());
      // Only a change from the previous view is stored. A state that comes back later is stored
      // again, while a key without visible effect adds nothing.
      if (views.empty() || !(views.back() == view)) views.push_back(std::move(view));
    });
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const WindowView& v : views) {
      // Views with a box are left out and equal neighbours merge, so moving the highlight or
      // opening and closing a box does not repeat a title. What remains is the sequence of
      // questions.
      if (!v.box_open && (titles.empty() || titles.back() != v.title)) titles.push_back(v.title);
    }
    return titles;
  }
  // The window as a list first showed it.
  const WindowView* FirstList(std::string_view title) const {
    // The first match is wanted because later views may have the highlight moved by keys. The
    // pointer leads into views and is valid only until another view is added; it is null if the
    // list was never shown, so callers check it first.
    for (const WindowView& v : views) {
      if (v.title == title && !v.box_open) return &v;
    }
    return nullptr;
  }
  // Equal neighbours in the result are possible when something other than the field changed
  // between two views.
  std::vector<std::string> BoxFields() const {
    std::vector<std::string> fields;
    for (const WindowView& v : views) {
      if (v.box_open) fields.push_back(v.box_field);
    }
    return fields;
  }
};

constexpr std::string_view kCardTitle = "Select Sound Card";
constexpr std::string_view kPortTitle = "Select Sound Card I/O Port Address";
constexpr std::string_view kIrqTitle = "Select Sound Card IRQ Number";
constexpr std::string_view kDmaTitle = "Select Sound Card DMA Channel Number";
constexpr std::string_view kRateTitle = "Select mixing rate";
constexpr std::string_view kModeTitle = "Select output mode";

struct SetupFixture : ::testing::Test {
  // The defaults are set before any setup runs, so fields that no question touches have known
  // values: -1, a rate of 44100 and a mode of 0.
  SetupFixture() {
    music::SoundKitStartup(state, pc);
    music::SoundSetDefaults(state);
    recorder.Attach(pc);
  }
  uint16_t Run(std::string_view words) {
    // The keys must be scheduled before the call, since RunSoundSetup returns only when the
    // questions are over and takes its input while the virtual clock runs.
    ScheduleKeys(pc, Keys(words));
    return music::RunSoundSetup(state);
  }
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::SoundKitState state;
  Recorder recorder;
};

std::vector<std::string> Strings(std::initializer_list<std::string_view> list) {
  return {list.begin(), list.end()};
}

TEST_F(SetupFixture, CardListHasEveryModelAndHighlightsTheDetectedCard) {
  ScheduleKeys(pc, Keys("esc"));
  EXPECT_EQ(music::RunSoundSetup(state), 0);
  const WindowView* cards = recorder.FirstList(kCardTitle);
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->entries, Strings({"Gravis UltraSound (GF1 hardware mixing)", "Pro Audio Spectrum",
                                     "Pro Audio Spectrum plus", "Pro Audio Spectrum 16",
                                     "Windows Sound System (Crystal/Analog CODEC)",
                                     "Sound Blaster 1.0 or clone (DSP v1.xx)", "Sound Blaster 1.5 (DSP v2.00)",
                                     "Sound Blaster 2.0 (DSP v2.01)", "Sound Blaster Pro (DSP v3.xx)",
                                     "Sound Blaster 16 (DSP v4.00+)", "No Sound"}));
  // Whatever the detection found is what the list offers first.
  std::string expected = cards->entries.front();
  const int detected = state.config.device_number;
  if (detected >= 0) {
    const music::SoundDevice& device = music::kSoundDevices[detected];
    const int card_type = state.devices[detected].card_type;
    // Card types count from 1 and card_names from 0, so type 5 of device 3 is card_names[4].
    if (card_type >= 1 && card_type <= device.card_count) expected = device.card_names[card_type - 1];
  }
  EXPECT_EQ(cards->highlighted, expected);
}

TEST_F(SetupFixture, EachCardAsksItsQuestionsAndFillsTheConfig) {
  struct Case {
    const char* name;
    const char* keys;
    music::SoundConfig expected;
    std::vector<std::string_view> titles;
  };
  // The full sequence for a card that has every setting. Gravis skips IRQ, DMA and rate, and "No
  // Sound" stops after the card list; the skipped fields keep their defaults.
  const std::vector<std::string_view> all = {kCardTitle, kPortTitle, kIrqTitle, kDmaTitle, kRateTitle, kModeTitle};
  // The expected values are device, card type, port, IRQ, DMA, rate and mode. In "sb16, others
  // chosen" one Down turns port 220h into 230h, one Up turns 44100 into 38000, and one Down turns
  // 16-bit mono (9) into 16-bit stereo (10). In "sb pro, first entries" six Ups lead from 44100,
  // the seventh rate, to 8000.
  const Case cases[] = {
      {"no sound", "card:10", {4, 1, -1, -1, -1, 44100, 0}, {kCardTitle}},
      {"gravis, offered entries", "card:0 enter enter", {0, 1, 0x220, -1, -1, 44100, 9},
       {kCardTitle, kPortTitle, kModeTitle}},
      {"pas plus, offered entries", "card:2 enter enter enter enter enter", {1, 2, 0x388, 15, 5, 44100, 9}, all},
      {"wss, offered entries", "card:4 enter enter enter enter enter", {2, 1, 0x530, 9, 3, 44100, 9}, all},
      {"sb16, others chosen", "card:9 down enter down enter down enter up enter down enter",
       {3, 5, 0x230, 7, 3, 38000, 10}, all},
      {"sb pro, first entries", "card:8 up up enter up up up enter up enter up up up up up up enter up up enter",
       {3, 4, 0x210, 2, 0, 8000, 5}, all},
  };
  // Each case has its own pc, kit and recorder, because key times begin again at 20 ms and the
  // recorded titles must belong to one run. The fixture's own set is not used here.
  for (const Case& c : cases) {
    platform::HeadlessPc case_pc{platform::MakeHeadlessMusicHost};
    music::SoundKitState case_state;
    music::SoundKitStartup(case_state, case_pc);
    music::SoundSetDefaults(case_state);
    Recorder case_recorder;
    case_recorder.Attach(case_pc);
    ScheduleKeys(case_pc, Keys(c.keys));
    EXPECT_EQ(music::RunSoundSetup(case_state), 1) << c.name;
    EXPECT_EQ(case_state.config, c.expected) << c.name;
    // Accepting the setup must also select the device, not just write its number into the
    // configuration.
    EXPECT_EQ(case_state.current_device, c.expected.device_number) << c.name;
    const std::vector<std::string> titles = case_recorder.Titles();
    EXPECT_EQ(titles, std::vector<std::string>(c.titles.begin(), c.titles.end())) << c.name;
  }
}

TEST_F(SetupFixture, ListsOfferTheChosenCardsOwnValues) {
  // Values left over from elsewhere: choosing the card runs its own detection.
  state.devices[1] = music::DeviceState{1, 0x288, 3, 0};
  EXPECT_EQ(Run("card:1 enter enter enter enter enter"), 1);
  struct Case {
    std::string_view title;
    std::vector<std::string> entries;
    std::string highlighted;
  };
  // The left-over 288h, 3 and 0 are entries of these lists as well, so using them instead of a new
  // detection would show up as a wrong highlight.
  const Case cases[] = {
      {kPortTitle, Strings({"388h", "384h", "38Ch", "288h", "Other"}), "388h"},
      {kIrqTitle, Strings({"2", "3", "4", "5", "7", "9", "10", "11", "12", "15"}), "15"},
      {kDmaTitle, Strings({"0", "1", "3", "5", "6", "7"}), "5"},
      {kRateTitle, Strings({"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "38000Hz", "44100Hz", "Other"}),
       "44100Hz"},
      {kModeTitle, Strings({"8-bit mono", "8-bit stereo", "16-bit mono", "16-bit stereo"}), "16-bit mono"},
  };
  for (const Case& c : cases) {
    const WindowView* list = recorder.FirstList(c.title);
    ASSERT_NE(list, nullptr) << c.title;
    EXPECT_EQ(list->entries, c.entries) << c.title;
    EXPECT_EQ(list->highlighted, c.highlighted) << c.title;
  }
}

TEST_F(SetupFixture, GravisOffersOnlyItsSixteenBitModes) {
  EXPECT_EQ(Run("card:0 enter enter"), 1);
  const WindowView* modes = recorder.FirstList(kModeTitle);
  ASSERT_NE(modes, nullptr);
  // The 8-bit entries are missing, so an entry's position is not its mode: entry 0 here stands for
  // mode 9, as the gravis case above expects, while in the full list it is 8-bit mono.
  EXPECT_EQ(modes->entries, Strings({"16-bit mono", "16-bit stereo"}));
  EXPECT_EQ(modes->highlighted, "16-bit mono");
  const WindowView* ports = recorder.FirstList(kPortTitle);
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->entries, Strings({"210h", "220h", "230h", "240h", "250h", "260h", "Other"}));
  EXPECT_EQ(ports->highlighted, "220h");
}

TEST_F(SetupFixture, EscInAListCancelsTheRest) {
  struct Case {
    const char* name;
    const char* keys;
    music::SoundConfig expected;
    std::string_view last_title;
  };
  // Answers given before Esc stay in the configuration. In "irq list" the port 0x220 is already
  // stored when Esc arrives, while IRQ and all later fields still hold their defaults.
  const Case cases[] = {
      {"card list", "esc", {-1, -1, -1, -1, -1, 44100, 0}, kCardTitle},
      {"irq list", "card:9 enter esc", {3, 5, 0x220, -1, -1, 44100, 0}, kIrqTitle},
      {"output mode list", "card:0 enter esc", {0, 1, 0x220, -1, -1, 44100, 0}, kModeTitle},
  };
  for (const Case& c : cases) {
    platform::HeadlessPc case_pc{platform::MakeHeadlessMusicHost};
    music::SoundKitState case_state;
    music::SoundKitStartup(case_state, case_pc);
    music::SoundSetDefaults(case_state);
    Recorder case_recorder;
    case_recorder.Attach(case_pc);
    ScheduleKeys(case_pc, Keys(c.keys));
    EXPECT_EQ(music::RunSoundSetup(case_state), 0) << c.name;
    // The detection before the card list sets DeviceNumber; the answers set the rest.
    music::SoundConfig answers = case_state.config;
    // With Esc in the card list the number depends on what the detection found, so it is levelled
    // to -1 and only the other fields are compared.
    if (c.expected.device_number == -1) answers.device_number = -1;
    EXPECT_EQ(answers, c.expected) << c.name;
    EXPECT_EQ(case_recorder.Titles().back(), c.last_title) << c.name;
  }
}

TEST_F(SetupFixture, OtherPortTakesOnlyHex) {
  struct Case {
    const char* name;
    const char* box_keys;
    int16_t expected_port;
  };
  // "Other" is the seventh Sound Blaster port entry; the IRQ list follows.
  const Case cases[] = {
      {"upper case", "2A0 enter", 0x2A0},
      {"lower case", "2a0 enter", 0x2A0},
      {"other characters type nothing", "2G xA.0 enter", 0x2A0},
      {"empty is zero", "enter", 0},
      {"backspace and length", "2AX bs A05 enter", 0x2A0},
      {"esc keeps the field", "2A esc", -1},
  };
  // In "backspace and length" X types nothing, the backspace removes A, and A and 0 make 2A0; the
  // final 5 is dropped because the field takes three characters, otherwise the result would be
  // 0x2A05.
  for (const Case& c : cases) {
    platform::HeadlessPc case_pc{platform::MakeHeadlessMusicHost};
    music::SoundKitState case_state;
    music::SoundKitStartup(case_state, case_pc);
    music::SoundSetDefaults(case_state);
    Recorder case_recorder;
    case_recorder.Attach(case_pc);
    // Seven Downs reach the seventh entry from any start, as the highlight stops at the end. The
    // closing Esc cancels in the IRQ list, hence the result 0. Esc inside the box is different: it
    // leaves the port at -1 and the setup goes on to the IRQ list.
    ScheduleKeys(case_pc, Keys(std::string("card:9 down down down down down down down enter ") + c.box_keys +
                               " esc"));
    EXPECT_EQ(music::RunSoundSetup(case_state), 0) << c.name;
    EXPECT_EQ(case_state.config.io_port, c.expected_port) << c.name;
    EXPECT_EQ(case_recorder.Titles().back(), kIrqTitle) << c.name;
  }
}

TEST_F(SetupFixture, RejectedEntryReopensTheBoxEmpty) {
  EXPECT_EQ(Run("card:9 enter enter enter down enter 70000 enter 8 enter esc"), 0);
  // 70000 does not fit in 16 bits and would wrap to 4464, so Enter must reject it and empty the
  // field. Each digit appears as its own view because keys are further apart than retraces.
  EXPECT_EQ(recorder.BoxFields(), Strings({"", "7", "70", "700", "7000", "70000", "", "8"}));
}

TEST_F(SetupFixture, OtherRateTakesDecimalUpTo65535) {
  struct Case {
    const char* name;
    const char* box_keys;
    uint16_t expected_rate;
  };
  // The first case shows that a rejected number leaves nothing behind: the second Enter meets an
  // empty field, which counts as 0.
  const Case cases[] = {
      {"too high, again, then empty", "70000 enter enter", 0},
      {"the highest", "65535 enter", 65535},
      {"other characters type nothing", "22k050 enter", 22050},
      {"esc keeps the field", "9 esc", 44100},
  };
  for (const Case& c : cases) {
    platform::HeadlessPc case_pc{platform::MakeHeadlessMusicHost};
    music::SoundKitState case_state;
    music::SoundKitStartup(case_state, case_pc);
    music::SoundSetDefaults(case_state);
    // Three Enters accept the offered port, IRQ and DMA, and one Down moves from 44100Hz to
    // "Other". The last Enter answers the output mode, which is asked whether the box ended with
    // Enter or Esc.
    ScheduleKeys(case_pc, Keys(std::string("card:9 enter enter enter down enter ") + c.box_keys + " enter"));
    EXPECT_EQ(music::RunSoundSetup(case_state), 1) << c.name;
    EXPECT_EQ(case_state.config.mixing_rate, c.expected_rate) << c.name;
    EXPECT_EQ(case_state.config.output_mode, 9) << c.name;
  }
}

// A list longer than the window: 20 entries, 14 rows (screen rows 7..20).
TEST(ListMenu, ScrollsToKeepTheHighlightedEntryInTheWindow) {
  std::vector<std::string> entries;
  for (int i = 0; i < 20; ++i) entries.push_back("entry " + std::to_string(i));
  struct Case {
    std::string keys;
    int chosen;
    int top;
  };
  // Each word is followed by a blank, so another word can be appended directly.
  auto times = [](const char* word, int n) {
    std::string words;
    for (int i = 0; i < n; ++i) words += std::string(word) + " ";
    return words;
  };
  // The window moves only when the highlight would leave it. Entry 13 is still in the last row
  // with top 0, and entry 14 pushes top to 1. After 15 Downs top is 2, and 14 Ups to entry 1 pull
  // it back to 1. 24 Downs stop at entry 19, so top is 19 - 13 = 6. In the last case Esc gives -1
  // although Down had moved the highlight.
  const Case cases[] = {
      {times("down", 2) + "enter", 2, 0},
      {times("down", 13) + "enter", 13, 0},
      {times("down", 14) + "enter", 14, 1},
      {times("down", 15) + times("up", 14) + "enter", 1, 1},
      {times("down", 24) + "enter", 19, 6},
      {"up left x down esc", -1, 0},
  };
  for (const Case& c : cases) {
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
    music::DrawSetupScreen(pc);
    ScheduleKeys(pc, Keys(c.keys));
    EXPECT_EQ(music::ListMenu(pc, "Long list", entries, 0), c.chosen) << c.keys;
    // The rows are read after ListMenu has returned, so the list must still be on the screen in
    // its final position.
    for (int row = 0; row < 14; ++row) {
      EXPECT_EQ(CellsText(pc.Text(), 6 + row, 10, 61), entries[c.top + row]) << c.keys << " row " << row;
    }
  }
}

TEST(InputBox, IsCentredOnItsPromptWithTheCursorAfterTheText) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  // The box is the prompt plus two cells on each side, 54 in all, which leaves (80 - 54) / 2 = 13
  // free columns left and right. That puts its edges at 14 and 67.
  music::DrawSetupScreen(pc);
  // The prompt is 50 long: the box spans columns 14..67 (counted from 1).
  const std::string prompt = "Enter Sound Card I/O Port Address (in HEXADECIMAL)";
  struct Seen {
    int cursor_column, cursor_row;
    std::string field;
  };
  // Cursor and field are sampled at every retrace because the cursor is hidden again once InputBox
  // returns, as the last check requires.
  std::vector<Seen> seen;
  pc.SetScanOutObserver([&seen](platform::HeadlessPc& p, uint64_t) {
    seen.push_back({p.Text().CursorColumn(), p.Text().CursorRow(), CellsText(p.Text(), 12, 16, 3)});
  });
  ScheduleKeys(pc, Keys("2A enter"));
  std::string text;
  EXPECT_EQ(music::InputBox(pc, prompt, 3, text), 1);
  EXPECT_EQ(text, "2A");
  const platform::TextScreen& screen = pc.Text();
  struct CellCase {
    const char* name;
    int column, row;  // counted from 1
    uint8_t character, attribute;
  };
  // Light edges (0x3B) at the top and left with dark ones (0x38) at the right and bottom make the
  // box look raised. The inner frame swaps the two, so the field looks sunken.
  const CellCase cells[] = {
      {"top left edge", 14, 10, 0xDC, 0x3B},   {"top right edge", 67, 10, 0xDC, 0x3B},
      {"left edge", 14, 12, 0xDB, 0x3B},       {"right edge", 67, 12, 0xDB, 0x38},
      {"bottom edge", 40, 15, 0xDF, 0x38},     {"prompt start", 16, 11, 'E', 0x30},
      {"prompt end", 65, 11, ')', 0x30},       {"frame top left", 16, 12, 0xDA, 0x38},
      {"frame top right", 65, 12, 0xBF, 0x38}, {"frame left", 16, 13, 0xB3, 0x38},
      {"frame right", 65, 13, 0xB3, 0x3B},     {"frame bottom", 40, 14, 0xC4, 0x3B},
      {"field", 17, 13, '2', 0x30},            {"outside the box", 13, 12, ' ', 0x70},
  };
  for (const CellCase& c : cells) {
    const platform::TextCell& cell = screen.Cell(c.column - 1, c.row - 1);
    EXPECT_EQ(cell.character, c.character) << c.name;
    EXPECT_EQ(cell.attribute, c.attribute) << c.name;
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().field, "2A");
  // The field begins at column 16, counted from 0, and two characters have been typed: 16 + 2 =
  // 18.
  EXPECT_EQ(seen.back().cursor_column, 18);  // column 19, counted from 1
  EXPECT_EQ(seen.back().cursor_row, 12);
  EXPECT_FALSE(screen.CursorVisible());
}

TEST(SetupScreen, BackgroundTitleHelpAndWindow) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::DrawSetupScreen(pc);
  const platform::TextScreen& screen = pc.Text();
  EXPECT_EQ(pc.Mode(), platform::VideoMode::Text);
  EXPECT_FALSE(screen.CursorVisible());
  // CellsText trims the row, so this checks the wording only; the cell table below fixes the
  // position.
  EXPECT_EQ(CellsText(screen, 0, 0, 80), "Sound Kit configuration");
  EXPECT_EQ(CellsText(screen, 23, 0, 80), "Use arrows to select, Enter to confirm or Esc to cancel");
  struct CellCase {
    const char* name;
    int column, row;  // counted from 1
    uint8_t character, attribute;
  };
  // Centring rounds down: the title has 23 characters, (80 - 23) / 2 gives 28, so it runs from
  // column 29 to 51 and the rule has the same span. The help line has 55 characters and begins at
  // 13. Frame rows 6 and 21 enclose the 14 list rows 7 to 20.
  const CellCase cells[] = {
      {"corner of the screen", 1, 1, ' ', 0x10},  {"title", 29, 1, 'S', 0x13},
      {"rule start", 29, 2, 0xC4, 0x13},          {"rule end", 51, 2, 0xC4, 0x13},
      {"after the rule", 52, 2, ' ', 0x10},       {"help", 13, 24, 'U', 0x13},
      {"left of the window", 6, 10, ' ', 0x10},   {"right of the window", 75, 10, ' ', 0x10},
      {"top edge", 7, 4, 0xDC, 0x7F},             {"top edge end", 74, 4, 0xDC, 0x7F},
      {"left edge", 7, 5, 0xDB, 0x7F},            {"right edge", 74, 5, 0xDB, 0x78},
      {"bottom edge", 7, 22, 0xDF, 0x78},         {"bottom edge end", 74, 22, 0xDF, 0x78},
      {"below the window", 40, 23, ' ', 0x10},    {"interior", 8, 5, ' ', 0x70},
      {"frame top left", 9, 6, 0xDA, 0x78},       {"frame top", 40, 6, 0xC4, 0x78},
      {"frame top right", 72, 6, 0xBF, 0x78},     {"frame left", 9, 12, 0xB3, 0x78},
      {"frame right", 72, 12, 0xB3, 0x7F},        {"frame bottom left", 9, 21, 0xC0, 0x7F},
      {"frame bottom", 40, 21, 0xC4, 0x7F},       {"frame bottom right", 72, 21, 0xD9, 0x7F},
      {"inside the frame", 10, 7, ' ', 0x70},
  };
  for (const CellCase& c : cells) {
    const platform::TextCell& cell = screen.Cell(c.column - 1, c.row - 1);
    EXPECT_EQ(cell.character, c.character) << c.name;
    EXPECT_EQ(cell.attribute, c.attribute) << c.name;
  }
}

// The screen as a readable text: the characters in UTF-8, then the
// background and the foreground colour of every cell as a hex digit.
std::string DumpScreen(const platform::TextScreen& screen) {
  std::string dump = "characters\n";
  for (int row = 0; row < platform::kTextRows; ++row) {
    for (int column = 0; column < platform::kTextColumns; ++column) {
      platform::AppendCp437AsUtf8(screen.Cell(column, row).character, dump);
    }
    dump += '\n';
  }
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char* name : {"background", "foreground"}) {
    dump += std::string(name) + "\n";
    // The background is the high half of the attribute and the foreground the low half, so 0x13
    // gives 1 in the first block and 3 in the second.
    const int shift = name[0] == 'b' ? 4 : 0;
    for (int row = 0; row < platform::kTextRows; ++row) {
      for (int column = 0; column < platform::kTextColumns; ++column) {
        dump += kHex[(screen.Cell(column, row).attribute >> shift) & 0xF];
      }
      dump += '\n';
    }
  }
  return dump;
}

// The first screen of the setup, the card list open, against the committed
// dump. VEXILUNE_UPDATE_GOLDEN=1 rewrites the dump instead.
TEST_F(SetupFixture, CardListScreenMatchesTheGoldenDump) {
  std::string shown;
  pc.SetScanOutObserver([&shown](platform::HeadlessPc& p, uint64_t frame) {
    // The first key comes at 20 ms, after the first retrace, so frame 0 shows the list before any
    // input. Later frames must not overwrite it.
    if (frame == 0) shown = DumpScreen(p.Text());
  });
  EXPECT_EQ(Run("esc"), 0);
  const std::filesystem::path golden =
      std::filesystem::path(VEXILUNE_SOURCE_DIR) / "tests" / "golden" / "setup_card_list.txt";
  if (const char* update = std::getenv("VEXILUNE_UPDATE_GOLDEN"); update != nullptr && update[0] == '1') {
    // The temporary stream is closed at the end of this statement, so the read below sees the
    // complete new dump.
    std::ofstream(golden, std::ios::binary) << shown;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(shown, expected);
}

// The whole program on its first start, in a directory without SOUND.CFG.
struct FirstRun : ::testing::Test {
  // The program runs with the scratch directory as its working place, so its data files have to be
  // there before it starts.
  FirstRun() { test_support::CopyDataFiles(scratch.path()); }
  // Runs the program; quits as a closed window would at frame `quit_frame`.
  int RunProgram(platform::HeadlessPc& pc, uint64_t quit_frame = UINT64_MAX) {
    // The default quit_frame is never reached, so without it the program ends only through its
    // keys. The flag stays set once the title text has been seen in any frame.
    pc.SetScanOutObserver([this, quit_frame](platform::HeadlessPc& p, uint64_t frame) {
      if (frame == quit_frame) p.InjectQuit();
      if (CellsText(p.Text(), 4, 0, 80).starts_with("[ initializing")) saw_title_screen = true;
    });
    demo::Program program(pc);
    return demo::RunProgram(program);
  }
  test_support::ScratchDirectory scratch;
  bool saw_title_screen = false;
};

TEST_F(FirstRun, NoSoundIsSavedAndTheTitleScreenFollows) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  const uint64_t done_us = ScheduleKeys(pc, Keys("card:10"));
  // Two seconds of virtual time after the setup keys, at 2'460'000 here, Esc ends the program from
  // the title screen. Sent too early, it could arrive before that screen is up.
  pc.ScheduleKeyStroke(done_us + 2'000'000, kEsc);
  EXPECT_EQ(RunProgram(pc), 0);
  EXPECT_EQ(test_support::ReadFile(scratch.path() / "SOUND.CFG"), test_support::NoSoundConfig());
  EXPECT_TRUE(saw_title_screen);
  // Exactly one line may be left in text mode, so any trace of the setup screen would fail the
  // comparison.
  EXPECT_EQ(pc.TextLinesUtf8(), Strings({"brak rules."}));
}

TEST_F(FirstRun, CancelledSetupSavesNothing) {
  struct Case {
    const char* name;
    bool close_window;
  };
  for (const Case c : {Case{"esc in the card list", false}, Case{"window closed", true}}) {
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
    // Both cases share the fixture, so a title screen seen in the first would otherwise count for
    // the second.
    saw_title_screen = false;
    int status = -1;
    if (c.close_window) {
      // Only moves the virtual clock on; like the quit itself it holds Esc down.
      pc.ScheduleKeyEvent(1'000'000, platform::scan::Esc);
      status = RunProgram(pc, 3);
    } else {
      // The first Esc, at 40 ms, cancels the card list; the second, two seconds later, leaves the
      // title screen.
      const uint64_t done_us = ScheduleKeys(pc, Keys("down esc"));
      pc.ScheduleKeyStroke(done_us + 2'000'000, kEsc);
      status = RunProgram(pc);
    }
    EXPECT_EQ(status, 0) << c.name;
    // The search ignores case, so a file saved under any spelling would be found; an empty result
    // means there is none.
    EXPECT_EQ(demo::FindFileIgnoringCase(".", "sound.cfg"), "") << c.name;
    EXPECT_TRUE(saw_title_screen) << c.name;
    EXPECT_EQ(pc.TextLinesUtf8(), Strings({"brak rules."})) << c.name;
  }
}

}  // namespace

// Key translation of the web front end: KeyboardEvent codes to set-1 codes,
// and the keys a press types.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/web/web_keys.h"

namespace {

using platform::TypedKey;
using platform::web::KeyModifiers;

// The lookup goes by the key's position name, not by what it types. Left and right Control share
// 0x1D, both Alt keys share 0x38 and the two Enter keys share 0x1C, whereas the Shift keys differ.
// Names without an entry give 0, and matching is case-sensitive, so "keya" is unknown.
TEST(WebScanCodes, KeyCodesMapToTheirSet1MakeCodes) {
  struct Case {
    const char* code;
    uint8_t set1;
  } const cases[] = {
      {"Escape", 0x01},      {"Digit1", 0x02},       {"Digit0", 0x0B},     {"Backspace", 0x0E},
      {"Tab", 0x0F},         {"KeyA", 0x1E},         {"KeyZ", 0x2C},       {"Enter", 0x1C},
      {"Space", 0x39},       {"F1", 0x3B},           {"F10", 0x44},        {"F11", 0x57},
      {"F12", 0x58},         {"ArrowUp", 0x48},      {"ArrowDown", 0x50},  {"ArrowLeft", 0x4B},
      {"ArrowRight", 0x4D},  {"NumpadEnter", 0x1C},  {"Numpad7", 0x47},    {"Numpad0", 0x52},
      {"IntlBackslash", 0x56}, {"ControlLeft", 0x1D}, {"ControlRight", 0x1D}, {"ShiftLeft", 0x2A},
      {"ShiftRight", 0x36},  {"AltLeft", 0x38},      {"AltRight", 0x38},   {"", 0},
      {"AudioVolumeMute", 0}, {"keya", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::web::ScanCodeFromKeyCode(c.code), c.set1) << c.code;
}

TEST(WebScanCodes, NoTwoLetterOrDigitKeysShareACode) {
  // A slip in the table (a row shifted by one) shows as a duplicate.
  std::array<int, 256> seen{};
  std::vector<std::string> codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) codes.push_back(std::string("Digit") + c);
  for (const std::string& code : codes) {
    const uint8_t set1 = platform::web::ScanCodeFromKeyCode(code);
    // An absent entry also returns 0, so it is reported here as missing before it could be counted
    // as a code. The assertion stops the test at the first such key.
    ASSERT_NE(set1, 0) << code;
    // The increment yields the count before this key, so the first use of a code compares as 0 and
    // a second one as 1, which fails.
    EXPECT_EQ(seen[set1]++, 0) << "code " << int{set1} << " twice, at " << code;
  }
}

// The scan code comes from the physical key and the character from the layout: KeyQ with the text
// "A" gives 'A' with 0x10. Arrow keys carry character 0 and are told apart by scan code alone.
// Characters arrive as UTF-8 and leave as code page 437 bytes, so the two bytes C3 A9 become 0x82;
// a character without a place there, or a cut-off sequence, types nothing.
TEST(WebTypedKeys, APressTypesItsKeyOrCharacter) {
  const KeyModifiers none{};
  // The three flags stand for Alt, Ctrl and Meta, in that order.
  const KeyModifiers alt{true, false, false};
  const KeyModifiers ctrl{false, true, false};
  // AltGr shows up as Alt and Ctrl together. That pair must still type its character, although
  // Ctrl alone suppresses it.
  const KeyModifiers alt_gr{true, true, false};
  const KeyModifiers meta{false, false, true};
  struct Case {
    const char* name;
    const char* code;
    const char* key;
    KeyModifiers modifiers;
    std::optional<TypedKey> typed;
  } const cases[] = {
      {"Esc", "Escape", "Escape", none, TypedKey{27, 0x01}},
      {"Enter", "Enter", "Enter", none, TypedKey{13, 0x1C}},
      {"keypad Enter", "NumpadEnter", "Enter", none, TypedKey{13, 0x1C}},
      {"Alt+Enter toggles full screen", "Enter", "Enter", alt, std::nullopt},
      {"Backspace", "Backspace", "Backspace", none, TypedKey{8, 0x0E}},
      {"Up", "ArrowUp", "ArrowUp", none, TypedKey{0, 0x48}},
      {"Right", "ArrowRight", "ArrowRight", none, TypedKey{0, 0x4D}},
      {"a letter", "KeyA", "a", none, TypedKey{'a', 0x1E}},
      {"a capital, by the layout's character", "KeyQ", "A", none, TypedKey{'A', 0x10}},
      {"Space", "Space", " ", none, TypedKey{' ', 0x39}},
      {"a digit", "Digit7", "7", none, TypedKey{'7', 0x08}},
      {"e acute is 0x82 in code page 437", "Digit2", "\xC3\xA9", none, TypedKey{0x82, 0x03}},
      {"AltGr types its character", "KeyQ", "@", alt_gr, TypedKey{'@', 0x10}},
      {"Ctrl+C is the browser's", "KeyC", "c", ctrl, std::nullopt},
      {"Meta+R is the browser's", "KeyR", "r", meta, std::nullopt},
      {"a key name types nothing", "ShiftLeft", "Shift", none, std::nullopt},
      {"F11 types nothing", "F11", "F11", none, std::nullopt},
      {"the euro sign is not in code page 437", "KeyE", "\xE2\x82\xAC", alt_gr, std::nullopt},
      {"a broken sequence types nothing", "KeyE", "\xE2\x82", none, std::nullopt},
      {"a dead key types nothing", "BracketLeft", "Dead", none, std::nullopt},
  };
  for (const Case& c : cases) {
    // Both sides are optionals, so typing a key where none is expected fails just as a wrong
    // character or scan code does.
    EXPECT_EQ(platform::web::TypedKeyFromKeyDown(c.code, c.key, c.modifiers), c.typed) << c.name;
  }
}

// F11 needs no modifier, while either Enter key toggles only with Alt held. The same Alt+Enter
// press types nothing in the test above, so it can't both switch the screen and reach the program
// as a key.
TEST(WebTypedKeys, F11AndAltEnterToggleFullScreen) {
  EXPECT_TRUE(platform::web::TogglesFullScreen("F11", {}));
  EXPECT_TRUE(platform::web::TogglesFullScreen("Enter", {true, false, false}));
  EXPECT_TRUE(platform::web::TogglesFullScreen("NumpadEnter", {true, false, false}));
  EXPECT_FALSE(platform::web::TogglesFullScreen("Enter", {}));
  // Alt by itself isn't enough; the key has to be one of the toggling ones.
  EXPECT_FALSE(platform::web::TogglesFullScreen("F10", {true, false, false}));
}

}  // namespace

// Key translation of the window backend: SDL scancodes (USB usage numbers)
// to set-1 codes, the keys a press types, and text input to typed keys.
#include <gtest/gtest.h>

#include <optional>

#include "platform/sdl/sdl_scancodes.h"

namespace {

using platform::TypedKey;

// SDL scancodes are the USB HID keyboard usage numbers.
namespace usb {
constexpr int A = 4, Z = 29, One = 30, Zero = 39, Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44;
constexpr int F1 = 58, F10 = 67, F11 = 68, F12 = 69, Right = 79, Left = 80, Down = 81, Up = 82;
constexpr int KpEnter = 88, Kp7 = 95, Kp0 = 98, NonUsBackslash = 100, LCtrl = 224, LShift = 225, LAlt = 226;
constexpr int RCtrl = 228, RShift = 229, RAlt = 230, Unknown = 0, Mute = 127;
}  // namespace usb

TEST(SdlScanCodes, KeysMapToTheirSet1MakeCodes) {
  struct Case {
    const char* name;
    int sdl;
    uint8_t set1;
  } const cases[] = {
      {"Esc", usb::Escape, 0x01},      {"1", usb::One, 0x02},         {"0", usb::Zero, 0x0B},
      {"Backspace", usb::Backspace, 0x0E}, {"Tab", usb::Tab, 0x0F},   {"A", usb::A, 0x1E},
      {"Z", usb::Z, 0x2C},             {"Enter", usb::Return, 0x1C},  {"Space", usb::Space, 0x39},
      {"F1", usb::F1, 0x3B},           {"F10", usb::F10, 0x44},       {"F11", usb::F11, 0x57},
      {"F12", usb::F12, 0x58},         {"Up", usb::Up, 0x48},         {"Down", usb::Down, 0x50},
      {"Left", usb::Left, 0x4B},       {"Right", usb::Right, 0x4D},   {"keypad Enter", usb::KpEnter, 0x1C},
      {"keypad 7", usb::Kp7, 0x47},    {"keypad 0", usb::Kp0, 0x52},  {"102nd key", usb::NonUsBackslash, 0x56},
      {"LCtrl", usb::LCtrl, 0x1D},     {"RCtrl", usb::RCtrl, 0x1D},   {"LShift", usb::LShift, 0x2A},
      {"RShift", usb::RShift, 0x36},   {"LAlt", usb::LAlt, 0x38},     {"RAlt", usb::RAlt, 0x38},
      {"unknown", usb::Unknown, 0},    {"Mute (no PC key)", usb::Mute, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PcScanCodeFromSdl(c.sdl), c.set1) << c.name;
}

TEST(SdlScanCodes, NoTwoLetterOrDigitKeysShareACode) {
  // A slip in the table (a row shifted by one) shows as a duplicate.
  std::array<int, 256> seen{};
  for (int sdl = usb::A; sdl <= usb::Zero; ++sdl) {
    const uint8_t code = platform::PcScanCodeFromSdl(sdl);
    ASSERT_NE(code, 0) << sdl;
    EXPECT_EQ(seen[code]++, 0) << "code " << int{code} << " twice, at usage " << sdl;
  }
}

TEST(SdlTypedKeys, OnlyTheExtendedKeysTypeFromTheKeyPress) {
  struct Case {
    const char* name;
    int sdl;
    bool alt;
    std::optional<TypedKey> typed;
  } const cases[] = {
      {"Esc", usb::Escape, false, TypedKey{27, 0x01}},
      {"Enter", usb::Return, false, TypedKey{13, 0x1C}},
      {"keypad Enter", usb::KpEnter, false, TypedKey{13, 0x1C}},
      {"Alt+Enter toggles full screen", usb::Return, true, std::nullopt},
      {"Alt+keypad Enter", usb::KpEnter, true, std::nullopt},
      {"Backspace", usb::Backspace, false, TypedKey{8, 0x0E}},
      {"Up", usb::Up, false, TypedKey{0, 0x48}},
      {"Down", usb::Down, false, TypedKey{0, 0x50}},
      {"Left", usb::Left, false, TypedKey{0, 0x4B}},
      {"Right", usb::Right, false, TypedKey{0, 0x4D}},
      {"a letter comes as text", usb::A, false, std::nullopt},
      {"Space comes as text", usb::Space, false, std::nullopt},
      {"F11 types nothing", usb::F11, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::TypedKeyFromKeyDown(c.sdl, c.alt), c.typed) << c.name;
}

TEST(SdlTypedKeys, TextInputTypesEachCharacterWithTheKeysScanCode) {
  EXPECT_EQ(platform::TypedKeysFromText("a", 0x1E), (std::vector<TypedKey>{{'a', 0x1E}}));
  EXPECT_EQ(platform::TypedKeysFromText(" ", 0x39), (std::vector<TypedKey>{{' ', 0x39}}));
  // An input method may deliver several characters at once.
  EXPECT_EQ(platform::TypedKeysFromText("12", 0x03), (std::vector<TypedKey>{{'1', 0x03}, {'2', 0x03}}));
}

TEST(SdlTypedKeys, CharactersCodePage437LacksAndBrokenBytesTypeNothing) {
  // U+20AC (euro) and U+1F600 have no code page 437 byte; the letters around
  // them must survive, which they only do if the sequences are decoded whole.
  EXPECT_EQ(platform::TypedKeysFromText("x\xE2\x82\xACy\xF0\x9F\x98\x80z", 0x2D),
            (std::vector<TypedKey>{{'x', 0x2D}, {'y', 0x2D}, {'z', 0x2D}}));
  // A stray continuation byte and a cut-off sequence are skipped.
  EXPECT_EQ(platform::TypedKeysFromText("\x80q\xE2\x82", 0x10), (std::vector<TypedKey>{{'q', 0x10}}));
}

TEST(SdlTypedKeys, TextInputMapsLatinLettersToCodePage437) {
  // "ä" is byte 0x84, "é" 0x82 in code page 437.
  EXPECT_EQ(platform::TypedKeysFromText("\xC3\xA4\xC3\xA9", 0x28),
            (std::vector<TypedKey>{{0x84, 0x28}, {0x82, 0x28}}));
}

}  // namespace

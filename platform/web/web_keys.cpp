// KeyboardEvent.code names (the physical key, whatever the layout) to the
// set-1 codes an XT/AT keyboard controller reports.
#include "platform/web/web_keys.h"

#include <array>

#include "platform/core/charset.h"

namespace platform::web {
namespace {

struct ScanRow {
  std::string_view code;
  uint8_t set1;
};

// Columns: KeyboardEvent.code, set-1 make code. Extended keys (E0 prefix
// on the wire) give their second byte.
constexpr std::array<ScanRow, 104> kScanTable{{
    {"Escape", 0x01},         {"Digit1", 0x02},        {"Digit2", 0x03},         {"Digit3", 0x04},
    {"Digit4", 0x05},         {"Digit5", 0x06},        {"Digit6", 0x07},         {"Digit7", 0x08},
    {"Digit8", 0x09},         {"Digit9", 0x0A},        {"Digit0", 0x0B},         {"Minus", 0x0C},
    {"Equal", 0x0D},          {"Backspace", 0x0E},     {"Tab", 0x0F},            {"KeyQ", 0x10},
    {"KeyW", 0x11},           {"KeyE", 0x12},          {"KeyR", 0x13},           {"KeyT", 0x14},
    {"KeyY", 0x15},           {"KeyU", 0x16},          {"KeyI", 0x17},           {"KeyO", 0x18},
    {"KeyP", 0x19},           {"BracketLeft", 0x1A},   {"BracketRight", 0x1B},   {"Enter", 0x1C},
    {"ControlLeft", 0x1D},    {"KeyA", 0x1E},          {"KeyS", 0x1F},           {"KeyD", 0x20},
    {"KeyF", 0x21},           {"KeyG", 0x22},          {"KeyH", 0x23},           {"KeyJ", 0x24},
    {"KeyK", 0x25},           {"KeyL", 0x26},          {"Semicolon", 0x27},      {"Quote", 0x28},
    {"Backquote", 0x29},      {"ShiftLeft", 0x2A},     {"Backslash", 0x2B},      {"KeyZ", 0x2C},
    {"KeyX", 0x2D},           {"KeyC", 0x2E},          {"KeyV", 0x2F},           {"KeyB", 0x30},
    {"KeyN", 0x31},           {"KeyM", 0x32},          {"Comma", 0x33},          {"Period", 0x34},
    {"Slash", 0x35},          {"ShiftRight", 0x36},    {"NumpadMultiply", 0x37}, {"AltLeft", 0x38},
    {"Space", 0x39},          {"CapsLock", 0x3A},      {"F1", 0x3B},             {"F2", 0x3C},
    {"F3", 0x3D},             {"F4", 0x3E},            {"F5", 0x3F},             {"F6", 0x40},
    {"F7", 0x41},             {"F8", 0x42},            {"F9", 0x43},             {"F10", 0x44},
    {"NumLock", 0x45},        {"ScrollLock", 0x46},    {"Numpad7", 0x47},        {"Numpad8", 0x48},
    {"Numpad9", 0x49},        {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},       {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},        {"NumpadAdd", 0x4E},     {"Numpad1", 0x4F},        {"Numpad2", 0x50},
    {"Numpad3", 0x51},        {"Numpad0", 0x52},       {"NumpadDecimal", 0x53},  {"IntlBackslash", 0x56},
    {"F11", 0x57},            {"F12", 0x58},           {"NumpadEnter", 0x1C},    {"ControlRight", 0x1D},
    {"NumpadDivide", 0x35},   {"PrintScreen", 0x37},   {"AltRight", 0x38},       {"Home", 0x47},
    {"ArrowUp", 0x48},        {"PageUp", 0x49},        {"ArrowLeft", 0x4B},      {"ArrowRight", 0x4D},
    {"End", 0x4F},            {"ArrowDown", 0x50},     {"PageDown", 0x51},       {"Insert", 0x52},
    {"Delete", 0x53},         {"MetaLeft", 0x5B},      {"MetaRight", 0x5C},      {"ContextMenu", 0x5D},
}};

// Columns: KeyboardEvent.code, character, set-1 code of the typed key.
struct TypedRow {
  std::string_view code;
  TypedKey key;
};
constexpr std::array<TypedRow, 8> kTypedTable{{
    {"Escape", {27, scan::Esc}},
    {"Enter", {13, scan::Enter}},
    {"NumpadEnter", {13, scan::Enter}},
    {"Backspace", {8, scan::Backspace}},
    {"ArrowUp", {0, scan::Up}},
    {"ArrowDown", {0, scan::Down}},
    {"ArrowLeft", {0, scan::Left}},
    {"ArrowRight", {0, scan::Right}},
}};

bool IsEnter(std::string_view code) { return code == "Enter" || code == "NumpadEnter"; }

// The code point of `key` when it is exactly one character ("a", "é"), or 0
// for a key name ("Shift", "Dead"); U+FFFD, which has no character on a PC,
// for one malformed.
char32_t SingleCodePoint(std::string_view key) {
  if (key.empty()) return 0;
  const char32_t code_point = TakeCodePoint(key);
  return key.empty() ? code_point : 0;
}

}  // namespace

uint8_t ScanCodeFromKeyCode(std::string_view code) {
  for (const ScanRow& row : kScanTable) {
    if (row.code == code) return row.set1;
  }
  return 0;
}

std::optional<TypedKey> TypedKeyFromKeyDown(std::string_view code, std::string_view key, KeyModifiers modifiers) {
  if (IsEnter(code) && modifiers.alt) return std::nullopt;
  for (const TypedRow& row : kTypedTable) {
    if (row.code == code) return row.key;
  }
  const bool alt_gr = modifiers.ctrl && modifiers.alt;
  if ((modifiers.ctrl || modifiers.meta) && !alt_gr) return std::nullopt;
  const char32_t code_point = SingleCodePoint(key);
  // Control codes arrive only from an input method and type nothing on a PC.
  if (code_point < 0x20 || code_point == 0x7F) return std::nullopt;
  const uint8_t character = Cp437FromCodePoint(code_point);
  if (character == 0) return std::nullopt;
  return TypedKey{character, ScanCodeFromKeyCode(code)};
}

bool TogglesFullScreen(std::string_view code, KeyModifiers modifiers) {
  return code == "F11" || (IsEnter(code) && modifiers.alt);
}

}  // namespace platform::web

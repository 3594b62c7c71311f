// Keyboard translation for the web front end: a page's KeyboardEvent (its
// `code` and `key`) to PC set-1 scan codes and the keys a press types. The
// events then wait in the PC's own key queue, as the SDL front end's do.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/pc.h"

namespace platform::web {

// The set-1 make code of a KeyboardEvent.code ("KeyA", "ArrowUp", ...); for
// E0-prefixed keys the byte after the prefix. 0 for keys a PC lacks.
uint8_t ScanCodeFromKeyCode(std::string_view code);

struct KeyModifiers {
  bool alt = false;
  bool ctrl = false;
  bool meta = false;
};

// The key a press puts into the BIOS buffer: Esc, Enter, Backspace and the
// arrows by their code, other keys by the character in `key` when code page
// 437 has it. Alt+Enter types nothing (it toggles full screen), nor do
// Ctrl and Meta shortcuts (AltGr, reported as Ctrl+Alt, still types).
std::optional<TypedKey> TypedKeyFromKeyDown(std::string_view code, std::string_view key, KeyModifiers modifiers);

// Whether a press toggles full screen: F11, or Alt with either Enter.
bool TogglesFullScreen(std::string_view code, KeyModifiers modifiers);

}  // namespace platform::web

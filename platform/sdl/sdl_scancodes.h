// Keyboard translation for the SDL backend: SDL scancodes to PC set-1 scan
// codes, the extended keys that type something, and text input to keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/pc.h"

namespace platform {

// The set-1 make code of an SDL_Scancode (for E0-prefixed keys the byte
// after the prefix, as the data port shows it last); 0 for keys the PC
// keyboard does not have.
uint8_t PcScanCodeFromSdl(int sdl_scancode);

// The key a press puts into the BIOS buffer when SDL reports it as a key
// rather than as text: Esc, Enter, Backspace and the arrows. Alt+Enter
// types nothing (it toggles full screen).
std::optional<TypedKey> TypedKeyFromKeyDown(int sdl_scancode, bool alt_held);

// The keys a text-input event types: each code point that code page 437
// has, with the scan code of the key that produced the text.
std::vector<TypedKey> TypedKeysFromText(std::string_view utf8, uint8_t scan_code);

}  // namespace platform

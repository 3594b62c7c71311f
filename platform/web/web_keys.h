// Keyboard translation for the web front end: a page's KeyboardEvent (its
// `code` and `key`) to PC set-1 scan codes and the keys a press types, and
// the queue that hands the events to the PC the way the SDL front end does.
#pragma once

#include <cstdint>
#include <deque>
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

struct KeyEventRecord {
  uint8_t scan_code = 0;  // release bit included
  std::optional<TypedKey> typed;
};

// The page's key events between two pumps of the PC. A key pressed and
// released within one pump would never show its press on the keyboard
// port, so a pump stops before the release of a key it has just pressed;
// the release waits for the next pump.
class KeyEventQueue {
 public:
  void Push(const KeyEventRecord& event) { events_.push_back(event); }
  bool Empty() const { return events_.empty(); }

  // Hands events to `deliver` in order; with `stop_after_key`, stops once a
  // typed key has been delivered.
  template <class Deliver>
  void Pump(bool stop_after_key, Deliver&& deliver) {
    uint8_t pressed[256 / 8] = {};
    while (!events_.empty()) {
      const KeyEventRecord event = events_.front();
      const uint8_t key = event.scan_code & 0x7F;
      const bool release = (event.scan_code & scan::ReleaseBit) != 0;
      if (release && (pressed[key / 8] & (1u << (key % 8))) != 0) return;
      events_.pop_front();
      if (!release) pressed[key / 8] = static_cast<uint8_t>(pressed[key / 8] | (1u << (key % 8)));
      deliver(event);
      if (stop_after_key && event.typed) return;
    }
  }

 private:
  std::deque<KeyEventRecord> events_;
};

}  // namespace platform::web

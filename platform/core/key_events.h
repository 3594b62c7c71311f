// The keyboard controller's side of the virtual PC: the key events a front
// end reports, waiting to be seen by the program. The controller held 16
// scan codes; this queue holds as many and drops the oldest when a flood
// overflows it, so that the newest keys (an Esc after the flood) are always
// the ones still waiting.
//
// Threads: a queue belongs to one thread at a time; the window's front end
// keeps one under its hand-over mutex for the keys that cross from its main
// thread to the program's (see platform/sdl/sdl_pc.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

// A key as the BIOS keyboard buffer holds it: the character (0 for an
// extended key such as an arrow) and the set-1 scan code of the press.
struct TypedKey {
  uint8_t character = 0;
  uint8_t scan_code = 0;
  bool operator==(const TypedKey&) const = default;
};

// Set-1 scan codes of the keys the intro looks at. A release is the press
// code with bit 7 set (Esc: press 0x01, release 0x81).
namespace scan {
inline constexpr uint8_t Esc = 0x01;
inline constexpr uint8_t Backspace = 0x0E;
inline constexpr uint8_t Enter = 0x1C;
inline constexpr uint8_t Space = 0x39;
inline constexpr uint8_t Up = 0x48;
inline constexpr uint8_t Left = 0x4B;
inline constexpr uint8_t Right = 0x4D;
inline constexpr uint8_t Down = 0x50;
inline constexpr uint8_t ReleaseBit = 0x80;
}  // namespace scan

// A key event as the front end saw it: the set-1 scan code (release bit
// included) and, for a press that types something, the typed key.
struct RawKeyEvent {
  uint8_t scan_code = 0;
  std::optional<TypedKey> typed;
  bool operator==(const RawKeyEvent&) const = default;
};

class KeyEventQueue {
 public:
  static constexpr std::size_t kCapacity = 16;

  void Push(const RawKeyEvent& event);
  bool Empty() const { return events_.empty(); }
  std::size_t Size() const { return events_.size(); }
  void Clear() { events_.clear(); }
  // Hands every waiting event to `take`, oldest first, and empties the
  // queue: a move to another queue, where the pump's rules then apply.
  template <class Take>
  void Drain(Take&& take) {
    for (const RawKeyEvent& event : events_) take(event);
    events_.clear();
  }

  // One pump: hands the waiting events to `deliver` in order; with
  // `stop_after_key`, stops once a typed key has been delivered.
  //
  // The program looks at the keyboard port once a pump, so a key pressed
  // and released within one pump would never show its press there: the
  // pump stops before the release of the newest key it pressed, and that
  // release waits for the next pump. Presses earlier in the same pump are
  // overwritten on the port by later ones, as on a PC whose port is read
  // once a frame; a person's keys (never two in one frame) are each seen
  // for a pump, and a backlog is taken in one pump, not one key a frame.
  template <class Deliver>
  void Pump(bool stop_after_key, Deliver&& deliver) {
    uint8_t pressed[256 / 8] = {};
    while (!events_.empty()) {
      const RawKeyEvent event = events_.front();
      const uint8_t key = event.scan_code & 0x7F;
      const bool release = (event.scan_code & scan::ReleaseBit) != 0;
      if (release && (pressed[key / 8] & (1u << (key % 8))) != 0 && !PressWaitsBehindFront()) return;
      events_.pop_front();
      if (!release) pressed[key / 8] = static_cast<uint8_t>(pressed[key / 8] | (1u << (key % 8)));
      deliver(event);
      if (stop_after_key && event.typed) return;
    }
  }

 private:
  // Whether a press waits behind the event at the front.
  bool PressWaitsBehindFront() const;

  std::deque<RawKeyEvent> events_;
};

}  // namespace platform

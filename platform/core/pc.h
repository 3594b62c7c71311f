// The virtual PC the intro runs on: a VGA (mode 13h and text mode 3), the
// keyboard controller and BIOS key buffer, the text console, the clock and
// the sound output. Backends (SDL window, headless) supply time and events;
// the hardware behaviour itself lives here, once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/key_events.h"
#include "platform/core/rgb6.h"
#include "platform/core/text_screen.h"

namespace platform {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
inline constexpr int kPaletteEntries = 256;

enum class VideoMode : uint8_t { Text, Graphics };

class MusicHost;

class Pc {
 public:
  Pc();
  virtual ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // --- Display adapter -----------------------------------------------------
  // Mode 13h: display memory cleared, the default palette loaded (entry 255
  // black). Text mode 3: the 80×25 screen cleared, the cursor home.
  void SetGraphicsMode();
  void SetTextMode();
  VideoMode Mode() const { return mode_; }
  std::span<uint8_t, kScreenBytes> DisplayMemory() {
    return std::span<uint8_t, kScreenBytes>(display_memory_, kScreenBytes);
  }
  std::span<const uint8_t, kScreenBytes> DisplayMemory() const {
    return std::span<const uint8_t, kScreenBytes>(display_memory_, kScreenBytes);
  }
  // Page flipping, from the program's thread between scan-outs: from now on
  // the adapter shows the kScreenBytes at `block`, which must stay valid
  // while shown, and the block it showed until now goes back to the caller
  // as it is. The adapter's own block is shown at first.
  uint8_t* ExchangeDisplayMemory(uint8_t* block) { return std::exchange(display_memory_, block); }
  const uint8_t* OwnDisplayMemory() const { return own_display_memory_.data(); }

  // The DAC: 6-bit components; a value above 63 keeps its low six bits.
  void WritePalette(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    palette_[index] = Rgb6{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                           static_cast<uint8_t>(blue & 63)};
  }
  Rgb6 ReadPalette(uint8_t index) const { return palette_[index]; }
  const std::array<Rgb6, kPaletteEntries>& Palette() const { return palette_; }

  // Returns when a vertical retrace has just begun; the display memory is
  // scanned out through the palette at that moment. Two calls in a row are
  // one refresh apart. A backend on a real clock decides itself when within
  // the wait the picture is scanned out (see RealTimePc).
  virtual void WaitVerticalRetrace();

  // The two character sets of the adapter's ROM (8×8 and 8×16, code page 437).
  std::span<const uint8_t> RomFont8x8() const;
  std::span<const uint8_t> RomFont8x16() const;

  // --- Keyboard --------------------------------------------------------------
  // The controller's data port: the scan code of the most recent key event.
  // Reading it never waits and consumes nothing.
  uint8_t LastScanCode() const { return last_scan_code_; }
  // Pumps pending events, then tells whether a typed key is waiting.
  bool KeyAvailable();
  // Waits for a typed key and takes it. Like the BIOS, it returns as soon as
  // a key press has put a key in the buffer, before later events (that key's
  // release) are looked at.
  TypedKey ReadKey();

  // --- Console and time ------------------------------------------------------
  TextScreen& Text() { return text_; }
  const TextScreen& Text() const { return text_; }
  void Delay(uint32_t delay_ms);
  // Microseconds on a monotonic clock (virtual time in the headless backend).
  virtual uint64_t ClockMicros() const = 0;
  // The same clock with the time the program stood still left out (stopped
  // by SIGSTOP or a debugger, a page's timers held back): what a sound card's
  // playback counts, since it too stops with the program. The "No Sound"
  // timer runs on it.
  virtual uint64_t RunningMicros() const { return ClockMicros(); }
  // Hundredths of a second since midnight, as DOS reports the time of day.
  virtual uint32_t TimeOfDayHundredths() const = 0;

  // --- Sound -------------------------------------------------------------------
  // The backend's music host; a PC built without one throws std::logic_error.
  MusicHost& Music();

  // The lines still on the text screen, trailing blanks removed, up to the
  // last line that holds anything; written to standard output at the end.
  std::vector<std::string> TextLinesUtf8() const;

  // --- Host ------------------------------------------------------------------
  // A host library's own reason for a failure the program reports in its own
  // words (SDL's message, the module player's): the front end writes these
  // to standard error after the text screen's lines.
  void NoteHostReason(std::string line) { host_reasons_.push_back(std::move(line)); }
  const std::vector<std::string>& HostReasons() const { return host_reasons_; }

 protected:
  // Backend hooks. PumpEvents feeds KeyEvent(); with stop_after_key it stops
  // as soon as a typed key has been queued, leaving later events pending.
  virtual void PumpEvents(bool stop_after_key) = 0;
  // Sleeps until the next retrace begins (virtual time: jumps there).
  virtual void SleepUntilNextRetrace() = 0;
  // Sleeps for about delay_ms, pumping events; scans out retraces passed on
  // the way where the backend shows a picture.
  virtual void SleepFor(uint32_t delay_ms) = 0;
  // Waits (pumping) until some event may have arrived, for ReadKey.
  virtual void WaitForEvents() = 0;
  // Shows the current display state (mode, memory, palette, text) once.
  virtual void ScanOut() = 0;

  // A key event from the backend: the set-1 scan code (release bit included)
  // and, for a press that types something, the typed key. Seen at once.
  void KeyEvent(uint8_t scan_code, const TypedKey* typed);
  // A front end's key event, queued to be seen at a pump (DeliverKeyEvents),
  // under the queue's bound and hold rule.
  void PushKeyEvent(const RawKeyEvent& event) { key_events_.Push(event); }
  // The pump's delivery of the queued events to the keyboard.
  void DeliverKeyEvents(bool stop_after_key);
  bool KeyEventsWaiting() const { return !key_events_.Empty(); }
  // The window was closed or the process was asked to end: from now on Esc
  // is held and every key read yields Esc, ahead of any key still waiting.
  void RequestQuit();
  bool QuitRequested() const { return quit_requested_; }

  void SetMusicHost(std::unique_ptr<MusicHost> host);

 private:
  VideoMode mode_ = VideoMode::Text;
  alignas(64) std::array<uint8_t, kScreenBytes> own_display_memory_{};  // see HeapAllocate
  uint8_t* display_memory_ = own_display_memory_.data();
  std::array<Rgb6, kPaletteEntries> palette_{};
  uint8_t last_scan_code_ = 0;
  std::vector<TypedKey> key_queue_;
  KeyEventQueue key_events_;
  bool quit_requested_ = false;
  TextScreen text_;
  std::unique_ptr<MusicHost> music_;
  std::vector<std::string> host_reasons_;
};

}  // namespace platform

// The virtual PC without a window: virtual time, scripted keys, and every
// scanned-out frame handed to an observer. Tests and the capture run on it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/core/music_host.h"
#include "platform/core/pc.h"

namespace platform {

// Thrown when the program waits for a key that the script will never send.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("headless: the program waits for a key the script never sends") {}
};

// Thrown when virtual time passes the run's limit: a program that never ends
// must not hang a test.
struct VirtualTimeLimitReached : std::runtime_error {
  VirtualTimeLimitReached() : std::runtime_error("headless: the virtual time limit was reached") {}
};

class HeadlessPc final : public Pc {
 public:
  // Called at every scan-out (each retrace, in text and graphics mode), with
  // the number of the frame (0, 1, ...). It may schedule or inject keys.
  using ScanOutObserver = std::function<void(HeadlessPc& pc, uint64_t frame)>;

  // Without a music host factory the PC has no sound output at all, for
  // runs that never start the music.
  explicit HeadlessPc(const MusicHostFactory& make_music = {}, uint32_t time_of_day_hundredths = 0);
  ~HeadlessPc() override;

  // A key event at a virtual time (microseconds since power-on). With a
  // typed key it is a press that also puts the key into the buffer.
  void ScheduleKeyEvent(uint64_t at_us, uint8_t scan_code, std::optional<TypedKey> typed = {});
  // Press and release, `hold_us` apart.
  void ScheduleKeyStroke(uint64_t at_us, TypedKey key, uint64_t hold_us = 50'000);
  // An event that happens now (from an observer, say).
  void InjectKeyEvent(uint8_t scan_code, std::optional<TypedKey> typed = {});
  // The window-close / signal path: Esc held from now on.
  void InjectQuit() { RequestQuit(); }

  void SetScanOutObserver(ScanOutObserver observer) { observer_ = std::move(observer); }
  uint64_t FramesScannedOut() const { return frames_; }
  // Virtual seconds after which the run is stopped (default ten minutes).
  void SetVirtualTimeLimit(uint64_t limit_s) { limit_ns_ = limit_s * 1'000'000'000ull; }

  uint64_t ClockMicros() const override { return now_ns_ / 1000; }
  uint64_t ClockNanos() const { return now_ns_; }
  uint32_t TimeOfDayHundredths() const override { return time_of_day_; }

 protected:
  void PumpEvents(bool stop_after_key) override;
  void SleepUntilNextRetrace() override;
  void SleepFor(uint32_t delay_ms) override;
  void WaitForEvents() override;
  void ScanOut() override;

 private:
  struct ScriptedEvent {
    uint64_t at_ns;
    uint8_t scan_code;
    std::optional<TypedKey> typed;
  };
  // Moves the clock to `target_ns`, scanning out every retrace passed and
  // delivering the events that fall due on the way.
  void AdvanceTo(uint64_t target_ns);

  uint64_t now_ns_ = 0;
  uint64_t limit_ns_ = 600ull * 1'000'000'000ull;
  uint64_t frames_ = 0;
  uint32_t time_of_day_;
  std::deque<ScriptedEvent> script_;
  ScanOutObserver observer_;
};

}  // namespace platform

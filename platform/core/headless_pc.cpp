// Virtual time: a retrace wait jumps to the next retrace, a delay moves the
// clock by its milliseconds, a key wait jumps to the next scripted event.
#include "platform/core/headless_pc.h"

#include <algorithm>

#include "platform/core/music_host.h"
#include "platform/core/retrace.h"

namespace platform {
HeadlessPc::HeadlessPc(const MusicHostFactory& make_music, uint32_t time_of_day_hundredths)
    : time_of_day_(time_of_day_hundredths) {
  if (make_music) SetMusicHost(make_music(*this));
}

HeadlessPc::~HeadlessPc() = default;

void HeadlessPc::ScheduleKeyEvent(uint64_t at_us, uint8_t scan_code, std::optional<TypedKey> typed) {
  ScriptedEvent event{at_us * 1000, scan_code, typed};
  auto later = std::upper_bound(script_.begin(), script_.end(), event.at_ns,
                                [](uint64_t t, const ScriptedEvent& e) { return t < e.at_ns; });
  script_.insert(later, event);
}

void HeadlessPc::ScheduleKeyStroke(uint64_t at_us, TypedKey key, uint64_t hold_us) {
  ScheduleKeyEvent(at_us, key.scan_code, key);
  ScheduleKeyEvent(at_us + hold_us, static_cast<uint8_t>(key.scan_code | scan::ReleaseBit));
}

void HeadlessPc::InjectKeyEvent(uint8_t scan_code, std::optional<TypedKey> typed) {
  KeyEvent(scan_code, typed ? &*typed : nullptr);
}

// The events that have fallen due go to the PC's key queue, as a window's
// do, and are seen under its bound and hold rule.
void HeadlessPc::PumpEvents(bool stop_after_key) {
  while (!script_.empty() && script_.front().at_ns <= now_ns_) {
    PushKeyEvent(RawKeyEvent{script_.front().scan_code, script_.front().typed});
    script_.pop_front();
  }
  DeliverKeyEvents(stop_after_key);
}

void HeadlessPc::AdvanceTo(uint64_t target_ns) {
  while (true) {
    const uint64_t next_retrace = retrace::StartNs(retrace::NextAfter(now_ns_));
    if (next_retrace > target_ns) break;
    now_ns_ = next_retrace;
    PumpEvents(false);
    ScanOut();
  }
  now_ns_ = std::max(now_ns_, target_ns);
  PumpEvents(false);
}

void HeadlessPc::SleepUntilNextRetrace() { now_ns_ = retrace::StartNs(retrace::NextAfter(now_ns_)); }

void HeadlessPc::SleepFor(uint32_t delay_ms) { AdvanceTo(now_ns_ + uint64_t{delay_ms} * 1'000'000); }

void HeadlessPc::WaitForEvents() {
  if (QuitRequested() || KeyEventsWaiting()) return;
  if (script_.empty()) throw KeyScriptExhausted();
  // Scan out the retraces on the way to the event, but deliver the event
  // itself through the caller's pump so that it can stop after one key.
  const uint64_t at = script_.front().at_ns;
  while (true) {
    const uint64_t next_retrace = retrace::StartNs(retrace::NextAfter(now_ns_));
    if (next_retrace > at) break;
    now_ns_ = next_retrace;
    ScanOut();
  }
  now_ns_ = std::max(now_ns_, at);
}

void HeadlessPc::ScanOut() {
  if (now_ns_ > limit_ns_) throw VirtualTimeLimitReached();
  const uint64_t frame = frames_++;
  if (observer_) observer_(*this, frame);
}

}  // namespace platform

// Pacing on a real clock, shared by the front ends that have one.
#include "platform/core/real_time_pc.h"

#include <time.h>

#include <algorithm>

#include "platform/core/retrace.h"

namespace platform {

void RealTimePc::WaitVerticalRetrace() {
  ScanOut();
  SleepUntilNextRetrace();
  PumpEvents(false);
  if (Mode() == VideoMode::Text) ScanOut();
}

void RealTimePc::SleepUntilNextRetrace() { Sleep(RetraceStartNs(NextRetraceAfter(NowNs()))); }

void RealTimePc::SleepFor(uint32_t delay_ms) {
  const uint64_t end_ns = NowNs() + uint64_t{delay_ms} * 1'000'000ull;
  while (true) {
    // Recomputed from the clock on each pass, so a late wake skips the retraces it missed. One
    // that falls exactly on end_ns is still scanned out.
    const uint64_t retrace_ns = RetraceStartNs(NextRetraceAfter(NowNs()));
    if (retrace_ns > end_ns) break;
    Sleep(retrace_ns);
    PumpEvents(false);
    ScanOut();
  }
  Sleep(end_ns);
  PumpEvents(false);
}

void RealTimePc::WaitForEvents() {
  // Key events already waiting would only be delayed by the wait.
  if (QuitRequested() || KeyEventsWaiting()) return;
  Sleep(RetraceStartNs(NextRetraceAfter(NowNs())));
  ScanOut();
}

void RealTimePc::Sleep(uint64_t deadline_ns) {
  const uint64_t before_ns = NowNs();
  // Time awake since the last sleep counts whole once it exceeds kStallNs; zero means no sleep has
  // ended yet, so there is nothing to measure.
  if (awake_since_ns_ != 0 && before_ns - awake_since_ns_ > kStallNs) stalled_ns_ += before_ns - awake_since_ns_;
  SleepUntilNs(deadline_ns);
  const uint64_t after_ns = NowNs();
  // A deadline already past is measured from before_ns, or the awake stretch counted above would
  // be added twice. Due at 100 ms, a wake at 400 adds 300 ms; one at 300 adds nothing.
  const uint64_t due_ns = std::max(deadline_ns, before_ns);
  if (after_ns > due_ns + kStallNs) stalled_ns_ += after_ns - due_ns;
  awake_since_ns_ = after_ns;
}

uint32_t RealTimePc::TimeOfDayHundredths() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const uint32_t seconds = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  // Nanoseconds become 0 to 99 hundredths: 01:00:00.25 gives 360025.
  return seconds * 100 + static_cast<uint32_t>(now.tv_nsec / 10'000'000);
}

uint64_t RealTimePc::RetraceStartNs(uint64_t k) const { return start_ns_ + retrace::StartNs(k); }

uint64_t RealTimePc::NextRetraceAfter(uint64_t t_ns) const {
  // Before the start the unsigned subtraction would wrap, so retrace 0 is next.
  return t_ns < start_ns_ ? 0 : retrace::NextAfter(t_ns - start_ns_);
}

}  // namespace platform

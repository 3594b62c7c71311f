// A PC on a host's real clock: the window program and the web page. Its
// retraces stand on the fixed grid from the moment the PC was made, and its
// waits sleep on the host clock until the grid says they are over.
#pragma once

#include <cstdint>

#include "platform/core/pc.h"

namespace platform {

class RealTimePc : public Pc {
 public:
  uint64_t ClockMicros() const override { return (NowNs() - start_ns_) / 1000; }
  uint64_t RunningMicros() const override { return (NowNs() - start_ns_ - stalled_ns_) / 1000; }

  // A wake this late, or this long a stretch awake between two sleeps, is
  // taken as the program having been stopped rather than busy: the show never
  // computes for anything near it, and a sleep overshoots by microseconds.
  static constexpr uint64_t kStallNs = 250'000'000;
  // The host's local time of day.
  uint32_t TimeOfDayHundredths() const override;

  // What the program wrote since the last retrace is what a VGA shows in the
  // refresh under way, so it is scanned out now, before the wait, rather
  // than a refresh late. After the wait only the text cursor's blink can
  // have changed (the program has not run since), so the front end's
  // ScanOut is called again only in text mode. This is the one place that
  // decides when a retrace wait scans out.
  void WaitVerticalRetrace() override;

 protected:
  explicit RealTimePc(uint64_t start_ns) : start_ns_(start_ns) {}

  // The host's monotonic clock, and a sleep on it until `deadline_ns`.
  virtual uint64_t NowNs() const = 0;
  virtual void SleepUntilNs(uint64_t deadline_ns) = 0;

  // Sleeps until the next retrace on the grid.
  void SleepUntilNextRetrace() override;
  // Scans out every retrace on the way, pumping events at each.
  void SleepFor(uint32_t delay_ms) override;
  // A key wait sleeps to the next retrace and scans out there; the caller
  // then pumps again. A key waits at most one refresh and the cursor keeps
  // blinking, and nothing but the clock has to wake the program.
  void WaitForEvents() override;

  // Retraces stand on a fixed grid from the start, so a late caller simply
  // gets the next one: there is never a burst of catch-up retraces.
  uint64_t RetraceStartNs(uint64_t k) const;
  uint64_t NextRetraceAfter(uint64_t t_ns) const;

 private:
  // Sleeps on the host clock, counting a stall on the way.
  void Sleep(uint64_t deadline_ns);

  uint64_t start_ns_;
  uint64_t stalled_ns_ = 0;
  uint64_t awake_since_ns_ = 0;  // the end of the last sleep; 0 before the first
};

}  // namespace platform

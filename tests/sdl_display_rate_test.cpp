// The display-rate policy: 70.086 Hz scan-outs on the usual display rates,
// each refresh showing the newest complete scan-out. The expected figures
// come from the two periods alone: with S the scan-out period and R the
// refresh period, a display slower than the grid (R > S) gets a new
// picture at every refresh and never shows 70.086 - rate scan-outs a
// second; a faster one shows every scan-out, each new picture waiting
// ceil(S / R) refreshes at worst.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/core/retrace.h"
#include "platform/sdl/display_rate.h"

namespace {

TEST(DisplayRate, EachRefreshShowsTheNewestScanOut) {
  platform::RefreshChooser chooser;
  EXPECT_FALSE(chooser.AtRefresh()) << "nothing scanned out yet";
  chooser.ScanOutDone(1);
  EXPECT_TRUE(chooser.AtRefresh());
  EXPECT_FALSE(chooser.AtRefresh()) << "the same picture is not new again";
  chooser.ScanOutDone(2);
  chooser.ScanOutDone(3);
  EXPECT_TRUE(chooser.AtRefresh());
  EXPECT_EQ(chooser.Shown(), 3u) << "scan-out 2 was overtaken before the refresh";
}

TEST(DisplayRate, WorstGapAndScanOutsNeverShownPerDisplayRate) {
  constexpr double kSeconds = 20;
  const double scan_out_ms = 1000.0 / platform::retrace::kHz;
  for (const double rate : {60.0, 75.0, 120.0, 144.0, 165.0}) {
    const double refresh_ms = 1000.0 / rate;
    const double expected_gap_ms =
        refresh_ms > scan_out_ms ? refresh_ms : std::ceil(scan_out_ms / refresh_ms) * refresh_ms;
    const double expected_never_per_s = std::max(0.0, platform::retrace::kHz - rate);
    for (const double phase : {0.0, 0.37, 0.81}) {
      const platform::DisplayRateFigures f =
          platform::SimulateDisplayRate(rate, platform::retrace::kHz, kSeconds, phase);
      // Times are sums of whole periods: a microsecond covers the rounding.
      EXPECT_NEAR(f.worst_gap_ms, expected_gap_ms, 1e-3) << rate << " Hz, phase " << phase;
      // The count over the run can differ from the rate's share by the
      // scan-outs at its two ends.
      EXPECT_NEAR(static_cast<double>(f.never_shown), expected_never_per_s * kSeconds, 2.0)
          << rate << " Hz, phase " << phase;
      EXPECT_EQ(f.repeated_while_newer, 0) << rate << " Hz, phase " << phase;
      EXPECT_NEAR(static_cast<double>(f.scan_outs), platform::retrace::kHz * kSeconds, 2.0);
      if (phase == 0.0) {
        std::printf("| %3.0f Hz | %5.2f ms | %4.1f %% (%.2f of %.3f a second) |\n", rate, f.worst_gap_ms,
                    100.0 * static_cast<double>(f.never_shown) / static_cast<double>(f.scan_outs),
                    static_cast<double>(f.never_shown) / kSeconds, platform::retrace::kHz);
      }
    }
  }
}

}  // namespace

// The display-rate policy played through on exact times.
#include "platform/sdl/display_rate.h"

#include <algorithm>
#include <cmath>

namespace platform {

DisplayRateFigures SimulateDisplayRate(double refresh_hz, double scan_out_hz, double seconds, double phase) {
  DisplayRateFigures figures;
  RefreshChooser chooser;
  const double scan_out_s = 1.0 / scan_out_hz;
  const double refresh_s = 1.0 / refresh_hz;
  uint64_t completed = 0;  // scan-outs 1..completed are complete
  uint64_t previous_shown = 0;
  double last_new_s = -1;
  for (int64_t r = 0;; ++r) {
    // Computed from the refresh number rather than summed, so rounding errors do not pile up.
    const double t = (phase + static_cast<double>(r)) * refresh_s;
    if (t > seconds) break;
    // Scan-out n (from 1) completes at (n - 1) periods.
    const auto done = static_cast<uint64_t>(std::floor(t / scan_out_s)) + 1;
    // Several scan-outs may complete between two refreshes; the chooser keeps the last.
    for (; completed < done; ++completed) chooser.ScanOutDone(completed + 1);
    if (chooser.AtRefresh()) {
      // Going from scan-out 4 to 6 adds one never shown; the first picture, number 1, adds none.
      figures.never_shown += static_cast<int64_t>(chooser.Shown() - previous_shown - 1);
      previous_shown = chooser.Shown();
      // The first picture has none before it to measure a gap from.
      if (last_new_s >= 0) figures.worst_gap_ms = std::max(figures.worst_gap_ms, (t - last_new_s) * 1000);
      last_new_s = t;
    } else if (chooser.Shown() < completed) {
      ++figures.repeated_while_newer;
    }
  }
  // Numbers start at 1, so the last one shown is also the count, overtaken scan-outs included.
  figures.scan_outs = static_cast<int64_t>(previous_shown);
  return figures;
}

}  // namespace platform

// Which scan-out each display refresh shows. The program scans out on its
// own 70.086 Hz grid; the display refreshes at its own rate. At each refresh
// the newest complete scan-out is shown, so no scan-out is shown twice in a
// row while a newer one waits, and a display slower than the grid skips the
// scan-outs that a newer one overtook before the refresh came.
//
// Pure: fed the times, it knows no clock and no SDL. The window's main
// thread asks it at each pass of its loop (a refresh when presents wait for
// vsync, or a paced present).
#pragma once

#include <cstdint>

namespace platform {

class RefreshChooser {
 public:
  // The scan-out numbered `sequence` (numbers only grow) is complete.
  void ScanOutDone(uint64_t sequence) { newest_ = sequence; }
  // At a refresh: whether the newest complete scan-out is new to the screen
  // (it is then the one shown); false keeps the picture on screen.
  bool AtRefresh() {
    if (newest_ == shown_) return false;
    shown_ = newest_;
    return true;
  }
  uint64_t Shown() const { return shown_; }

 private:
  uint64_t newest_ = 0;
  uint64_t shown_ = 0;
};

// What a display at `refresh_hz` shows of scan-outs at `scan_out_hz`, over
// `seconds`, the first refresh `phase` (0 to 1) of a refresh after the first
// scan-out: the worst time between two new pictures on screen, how many
// scan-outs are never shown, and how many times a refresh showed a picture
// again while a newer scan-out was complete (never, by construction).
struct DisplayRateFigures {
  double worst_gap_ms = 0;
  int64_t scan_outs = 0;
  int64_t never_shown = 0;
  int64_t repeated_while_newer = 0;
};
DisplayRateFigures SimulateDisplayRate(double refresh_hz, double scan_out_hz, double seconds, double phase);

}  // namespace platform

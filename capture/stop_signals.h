// Ctrl+C, SIGTERM and a closed terminal's SIGHUP while the capture runs: the
// handler only notes the signal; the capture sees it between frames and in
// its waits, stops ffmpeg, removes what it has written and ends as a shell
// expects of that signal.
#pragma once

#include <stdexcept>

namespace capture {

// Thrown where a noted signal is seen; unwinds the show and the passes.
struct CaptureStopped : std::runtime_error {
  explicit CaptureStopped(int signal_number);
  int signal_number;
};

// Notes INT, TERM and HUP for as long as it lives, then puts the previous
// handlers back. A signal that was ignored when the capture started (nohup,
// a background job of a script) stays ignored.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

// The signal noted so far, or 0.
int StopSignalNoted();
// Throws CaptureStopped once a signal has been noted.
void ThrowIfStopped();
// Ends the process by `signal_number` with its default action, so that the
// parent sees the capture killed by it (a shell: status 128 + the number).
[[noreturn]] void EndBySignal(int signal_number);

}  // namespace capture

// INT, TERM, HUP, QUIT and USR1 while the capture runs (Ctrl+C, Ctrl+Break
// and a closed console on Windows): the handler only notes the signal and
// wakes the capture through a pipe; the capture sees it between frames and
// in every wait (a write to ffmpeg, ffmpeg's end, a FIFO's reader), stops
// ffmpeg, removes its temporaries and ends as a shell expects of that
// signal. The handlers run on whatever thread the system picks; everything
// else is the capture's one thread.
#pragma once

#include <stdexcept>

namespace capture {

// Thrown where a noted signal is seen; unwinds the show and the passes.
struct CaptureStopped : std::runtime_error {
  explicit CaptureStopped(int signal_number);
  int signal_number;
};

// Notes the stop signals for as long as it lives, then puts the previous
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
// A descriptor that becomes readable when a signal is noted (for poll), or
// -1 where there is none (Windows, or no StopSignals alive).
int StopSignalDescriptor();
// Ends the process by `signal_number` with its default action, so that the
// parent sees the capture killed by it (a shell: status 128 + the number).
[[noreturn]] void EndBySignal(int signal_number);

}  // namespace capture

// The virtual PC in a real SDL2 window with the default audio device.
//
// Threads. SDL's video, events and rendering stay on the main thread, the
// one that opens the window and calls Run; the program runs on a thread of
// its own against the PC, on the retrace grid. The two meet in one place, a
// hand-over guarded by one mutex, because what crosses is not one fixed-size
// value (for which the core's SeqLock would do) but queues and a picture
// that each side both reads and resets:
//   - keys and quits go from the main thread to the program's (the main
//     thread's queue is bounded as the PC's own is, and a quit empties it);
//   - each scan-out that changed the picture goes from the program's thread
//     to the main thread: the pixels of the spans that changed, and those
//     spans since the main thread last took them;
//   - tasks a test hands to the main thread (RunOnMainThread).
// Each side holds the mutex only to copy; the scaling, the upload and the
// present run outside it on the main thread, and the program is never
// blocked by them. On the window surface, where the host's timed waits are
// precise (not on Windows), the main thread wakes itself on the program's
// retrace grid, and a scan-out wakes it only when it found none due (see
// SdlWindowImpl::Loop): a wake-up from another thread costs more than the
// hand-over itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/pc.h"

struct SDL_Window;

namespace platform {

class SdlWindow {
 public:
  virtual ~SdlWindow() = default;

  // The PC the program runs on. While Run runs, only the program's thread
  // uses it; before and after, the main thread.
  virtual Pc& pc() = 0;

  // Main thread. Starts `program` on a thread of its own with the PC, and
  // pumps SDL's events and shows the newest scan-out until it returns;
  // yields what it returned. An exception it throws is thrown again here.
  // It may be called again once it has returned, on the same window.
  virtual int Run(const std::function<int(Pc&)>& program) = 0;

  // Any thread but the main one, within Run (the program's, a test's):
  // runs `task` on the main thread with the window, once every scan-out
  // made before the call is on screen, and returns when it has run.
  virtual void RunOnMainThread(const std::function<void(SDL_Window*)>& task) = 0;

  // "surface" or "renderer: ..." (main thread).
  virtual std::string PresentationName() const = 0;
};

// Main thread. Opens SDL's video, the window (shown at once, black until
// the first picture) and the PC behind it. Yields nullptr with SDL's reason
// when no display can be opened; a missing audio device is left to the
// music host. Destroying it closes the window and SDL (main thread, after
// Run).
std::unique_ptr<SdlWindow> OpenSdlWindow(std::string& error);

}  // namespace platform

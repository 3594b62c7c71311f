// What the window program needs from its operating system beyond SDL: the
// monotonic clock, a sleep on it, and the ways besides the window that a
// user ends the program (a closed terminal, the console's Ctrl+C).
#pragma once

#include <cstdint>

namespace platform {

uint64_t HostMonotonicNs();
void HostSleepUntilNs(uint64_t deadline_ns);

// Called once, after SDL's video is up: sleeps as exact as the host allows,
// and the host's own "stop" (SIGHUP; Windows' console events) is noted.
void HostPrepare();
// Whether the host asked the program to end since it started.
bool HostQuitAsked();
// The program has said goodbye and is about to return from main.
void HostFinished();

}  // namespace platform

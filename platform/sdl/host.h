// What the window program needs from its operating system beyond SDL: the
// monotonic clock, a sleep on it, and the ways besides the window that a
// user ends the program (a closed terminal, the console's Ctrl+C).
//
// Threads: HostMonotonicNs, HostTimedWaitsArePrecise and HostUnderWine
// from any thread; HostSleepUntilNs from one thread at a time, the
// program's (on Windows every sleep waits on the same timer); everything
// else from the main thread, the one that made the window.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Renderer;

namespace platform {

uint64_t HostMonotonicNs();
void HostSleepUntilNs(uint64_t deadline_ns);

// Called once, after SDL's video is up: sleeps as exact as the host allows,
// and the host's own "stop" (SIGHUP; Windows' console events) is noted.
void HostPrepare();
// Called by the event pump (on the thread that made the window) just before
// SDL_PumpEvents. On Windows it runs the window's message loop in place of
// SDL's (HostPrepare turns SDL's off): SDL's stops after three messages
// stamped later than its start, and under wine every key of a backlog is
// stamped with the moment wine read it, so a flood of keys was taken three
// a pump and an Esc after it came seconds late. Here every waiting message
// is taken, for at most 20 ms a pump. Elsewhere it does nothing.
void HostPumpMessages();
// Whether the host asked the program to end since it started.
bool HostQuitAsked();
// The program has said goodbye and is about to return from main.
void HostFinished();

// False where the host shows that no GPU can be had (no GPU device, or a
// software OpenGL asked for), so that no renderer need be tried; true where
// one may be there.
bool HostMayHaveGpu();

// Whether a timed wait on a condition variable ends within a fraction of a
// millisecond of its deadline, as on Linux. Windows ends it on its scheduler
// tick, 15.6 ms unless a program asks for a finer one (HostSleepUntilNs
// has a timer of its own): a wait for the next retrace could end after the
// one behind it.
bool HostTimedWaitsArePrecise();

// Whether the program runs under wine, whose Direct3D (wined3d) draws with
// the OpenGL of the system beneath and names an invented adapter.
bool HostUnderWine();

// The description of the display adapter a renderer draws on, where the
// host names it (Direct3D 9's and 11's on Windows: "Microsoft Basic Render
// Driver" in a virtual machine without a GPU driver); else empty. Main
// thread, with the renderer's window.
std::string HostRendererAdapter(SDL_Renderer* renderer);

// Answers a yes-or-no question in a child process where the host has them
// (what the question loads stays there; a child that fails says no), else
// here.
bool HostAnswerApart(bool (*question)());

}  // namespace platform

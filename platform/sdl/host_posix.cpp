// The POSIX host: CLOCK_MONOTONIC, absolute sleeps with a tight timer
// slack, and SIGHUP taken as a quit.
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "platform/sdl/host.h"

namespace platform {
namespace {

// SDL turns SIGINT and SIGTERM into a quit event; a closed terminal's
// SIGHUP is taken the same way, at the next pump. As with those, a SIGHUP
// that was ignored when the program started (nohup) stays ignored.
volatile sig_atomic_t hang_up_seen = 0;

void OnHangUp(int) { hang_up_seen = 1; }

}  // namespace

uint64_t HostMonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(now.tv_nsec);
}

void HostSleepUntilNs(uint64_t deadline_ns) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000ull);
  at.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000ull);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

void HostPrepare() {
  // Sleeps end within a few microseconds of their deadline rather than the
  // default 50 µs slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  struct sigaction action {};
  if (sigaction(SIGHUP, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return;
  action.sa_handler = OnHangUp;
  sigemptyset(&action.sa_mask);
  // The flag is read at the next pump, so the calls it interrupts go on.
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);
}

bool HostQuitAsked() { return hang_up_seen != 0; }

void HostFinished() {}

}  // namespace platform

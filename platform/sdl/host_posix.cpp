// The POSIX host: CLOCK_MONOTONIC, absolute sleeps with a tight timer
// slack, SIGHUP taken as a quit, and a line of the program's own when the
// X server goes away.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/sdl/host.h"

namespace platform {
namespace {

// SDL turns SIGINT and SIGTERM into a quit event; a closed terminal's
// SIGHUP is taken the same way, at the next pump. As with those, a SIGHUP
// that was ignored when the program started (nohup) stays ignored.
volatile sig_atomic_t hang_up_seen = 0;

void OnHangUp(int) { hang_up_seen = 1; }

// Xlib's handler for a lost connection prints its own line and ends the
// process with status 1, inside whatever call noticed: the program's line
// comes first, then Xlib's handler goes on as before.
using XIoErrorHandler = int (*)(void* display);
XIoErrorHandler xlib_io_error_handler = nullptr;

int OnDisplayLost(void* display) {
  std::fputs("vexilune: the connection to the X server was lost; the program ends with status 1\n", stderr);
  std::fflush(stderr);
  return xlib_io_error_handler != nullptr ? xlib_io_error_handler(display) : 1;
}

// SDL loads Xlib by this name when its X11 driver is the one in use.
void NoteDisplayLoss() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using Setter = XIoErrorHandler (*)(XIoErrorHandler);
  if (void* setter = dlsym(xlib, "XSetIOErrorHandler")) {
    xlib_io_error_handler = reinterpret_cast<Setter>(setter)(&OnDisplayLost);
  }
}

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
  NoteDisplayLoss();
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

void HostPumpMessages() {}

bool HostMayHaveGpu() {
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software != nullptr && *software != '\0' && std::string_view(software) != "0") return false;
  // Mesa's and NVIDIA's drivers reach the GPU through these device nodes; a
  // virtual X server or a container without them has only a software GL.
  // With them, only OpenGL's renderer string tells (asked apart, below): a
  // virtual or remote X server gets Mesa's software GL beside a GPU too, and
  // Mesa takes llvmpipe for a device it has no driver for.
  return access("/dev/dri", F_OK) == 0 || access("/dev/nvidia0", F_OK) == 0;
}

bool HostTimedWaitsArePrecise() { return true; }

bool HostUnderWine() { return false; }

// OpenGL names its renderer itself.
std::string HostRendererAdapter(SDL_Renderer*) { return {}; }

bool HostAnswerApart(bool (*question)()) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    // The libraries' messages are no line of the program's.
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
      dup2(nowhere, STDOUT_FILENO);
      dup2(nowhere, STDERR_FILENO);
    }
    const char answer = question() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = write(ends[1], &answer, 1);
    _exit(0);
  }
  close(ends[1]);
  char answer = 'n';
  if (child > 0) {
    pollfd wait_for{ends[0], POLLIN, 0};
    if (poll(&wait_for, 1, 5'000) != 1 || read(ends[0], &answer, 1) != 1) answer = 'n';
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(ends[0]);
  return answer == 'y';
}

}  // namespace platform

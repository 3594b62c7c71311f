// The handlers are installed without SA_RESTART, and each writes a byte to
// a non-blocking pipe that the capture's waits poll beside what they wait
// for, so a signal that comes just before a wait still ends it. Windows has
// Ctrl+C and SIGTERM through signal() and the console's events through a
// control handler.
#include "capture/stop_signals.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <signal.h>

#include <cerrno>

#include <array>
#include <cstdlib>
#include <string>

#ifdef __EMSCRIPTEN__
// Under node: the signal the main thread noted for the worker the capture
// runs in (capture/node_signals.js), or 0.
EM_JS(int, vexilune_node_stop_signal, (),
      { return Module['vexiluneStopSignal'] ? Module['vexiluneStopSignal']() : 0; });
#endif

namespace capture {
namespace {

#ifdef _WIN32
constexpr std::array<int, 2> kStopSignals{SIGINT, SIGTERM};
using Previous = void (*)(int);
#else
constexpr std::array<int, 5> kStopSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1};
using Previous = struct sigaction;
int wake_pipe[2] = {-1, -1};
#endif

volatile sig_atomic_t noted_signal = 0;

std::array<Previous, kStopSignals.size()> previous_actions{};
// Marks the entries the destructor has to put back; signals that were ignored or could not be
// hooked stay false.
std::array<bool, kStopSignals.size()> installed{};

void NoteSignal(int signal_number) {
  if (noted_signal == 0) noted_signal = signal_number;
#ifndef _WIN32
  const int saved = errno;
  const char byte = 1;
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
  errno = saved;
#endif
}

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
#ifndef _WIN32
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGUSR1:
      return "SIGUSR1";
#endif
    default:
      return "signal " + std::to_string(signal_number);
  }
}

#ifdef _WIN32
// Ctrl+C and Ctrl+Break as SIGINT, a closed console as SIGTERM; a closed
// console ends the process when the handler returns, so it waits a moment
// for the capture to clean up.
BOOL WINAPI NoteConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      NoteSignal(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      NoteSignal(SIGTERM);
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}
#endif

}  // namespace

CaptureStopped::CaptureStopped(int number)
    : std::runtime_error("stopped by " + SignalName(number) + "; its temporary files are removed, nothing else"),
      signal_number(number) {}

#ifdef _WIN32
StopSignals::StopSignals() {
  noted_signal = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    const Previous previous = signal(kStopSignals[i], NoteSignal);
    if (previous == SIG_IGN) signal(kStopSignals[i], SIG_IGN);
    previous_actions[i] = previous;
    installed[i] = previous != SIG_ERR && previous != SIG_IGN;
  }
  SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
  SetConsoleCtrlHandler(NoteConsoleEvent, FALSE);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (installed[i]) signal(kStopSignals[i], previous_actions[i]);
    installed[i] = false;
  }
}

int StopSignalDescriptor() { return -1; }
#else
StopSignals::StopSignals() {
  noted_signal = 0;
  if (pipe(wake_pipe) == 0) {
    for (const int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction action {};
    if (sigaction(kStopSignals[i], nullptr, &previous_actions[i]) != 0 || previous_actions[i].sa_handler == SIG_IGN) {
      continue;
    }
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (installed[i]) sigaction(kStopSignals[i], &previous_actions[i], nullptr);
    installed[i] = false;
  }
  for (int& fd : wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int StopSignalDescriptor() { return wake_pipe[0]; }
#endif

int StopSignalNoted() {
#ifdef __EMSCRIPTEN__
  if (noted_signal == 0) noted_signal = vexilune_node_stop_signal();
#endif
  return noted_signal;
}

void ThrowIfStopped() {
  if (StopSignalNoted() != 0) throw CaptureStopped(noted_signal);
}

void EndBySignal(int signal_number) {
#ifdef _WIN32
  std::_Exit(128 + signal_number);
#else
  signal(signal_number, SIG_DFL);
  // SIGQUIT's default dumps core: no core file is left for it.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  // Not reached where the signal kills; a shell's status for it otherwise.
  _exit(128 + signal_number);
#endif
}

}  // namespace capture

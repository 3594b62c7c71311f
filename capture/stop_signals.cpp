// The handlers are installed without SA_RESTART: a write to ffmpeg's pipe or
// the wait for ffmpeg returns at the signal, and the capture looks at it.
// Windows has Ctrl+C (SIGINT) and SIGTERM only, through signal().
#include "capture/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

namespace capture {
namespace {

#ifdef _WIN32
// A StopSignals object installs NoteSignal for the signals listed here, and the handler only
// stores a number in noted_signal. Ordinary code polls that number through StopSignalNoted or
// ThrowIfStopped, which turns it into a CaptureStopped exception, and EndBySignal ends the process
// on its behalf. The noted number and the saved handlers are shared by the whole file, so only one
// StopSignals object may live at a time.
constexpr std::array<int, 2> kStopSignals{SIGINT, SIGTERM};
using Previous = void (*)(int);
#else
constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};
using Previous = struct sigaction;
#endif

// A handler may interrupt any instruction, so it writes only this one type that the language
// allows it to store to.
volatile sig_atomic_t noted_signal = 0;
std::array<Previous, kStopSignals.size()> previous_actions{};
// Marks the entries the destructor has to put back; signals that were ignored or could not be
// hooked stay false.
std::array<bool, kStopSignals.size()> installed{};

void NoteSignal(int signal_number) {
  // The first signal wins: SIGINT followed by SIGTERM is still reported as SIGINT.
  if (noted_signal == 0) noted_signal = signal_number;
}

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
      return "SIGHUP";
#endif
    default:
      return "signal " + std::to_string(signal_number);
  }
}

}  // namespace

CaptureStopped::CaptureStopped(int number)
    : std::runtime_error("stopped by " + SignalName(number) + "; what it had written is removed"),
      signal_number(number) {}

#ifdef _WIN32
StopSignals::StopSignals() {
  noted_signal = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    const Previous previous = signal(kStopSignals[i], NoteSignal);
    // signal() cannot ask without replacing, so an ignored signal is set back to ignored straight
    // after.
    if (previous == SIG_IGN) signal(kStopSignals[i], SIG_IGN);
    previous_actions[i] = previous;
    installed[i] = previous != SIG_ERR && previous != SIG_IGN;
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (installed[i]) signal(kStopSignals[i], previous_actions[i]);
    installed[i] = false;
  }
}
#else
StopSignals::StopSignals() {
  noted_signal = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction action {};
    // A null new action only queries, so an ignored signal never gets the handler, not even
    // briefly.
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
}

#endif

int StopSignalNoted() { return noted_signal; }

void ThrowIfStopped() {
  if (noted_signal != 0) throw CaptureStopped(noted_signal);
}

void EndBySignal(int signal_number) {
#ifdef _WIN32
  std::_Exit(128 + signal_number);
#else
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // A blocked signal would merely stay pending after raise, and the process would leave through
  // _exit instead.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  // Not reached where the signal kills; a shell's status for it otherwise.
  _exit(128 + signal_number);
#endif
}

}  // namespace capture

// The Windows host: QueryPerformanceCounter, a waitable high-resolution
// timer for the sleeps, and the console's Ctrl+C, Ctrl+Break and close
// taken as Esc is. Closing the console ends the process once the handler
// returns, so the handler waits (a bounded time) for the program to finish
// its goodbye and save.
#include <windows.h>

#include <SDL_hints.h>
#include <atomic>

#include "platform/sdl/host.h"

// Newer than mingw-w64's headers; older Windows refuse the flag.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {
namespace {

std::atomic<bool> console_quit{false};
HANDLE finished_event = nullptr;
HANDLE sleep_timer = nullptr;
// Windows gives a handler for the close event 5 s before it ends the process.
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      console_quit = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      console_quit = true;
      if (finished_event != nullptr) WaitForSingleObject(finished_event, kCloseGraceMs);
      return TRUE;
    default:
      return FALSE;
  }
}

uint64_t CounterFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return static_cast<uint64_t>(frequency.QuadPart);
}

}  // namespace

uint64_t HostMonotonicNs() {
  static const uint64_t frequency = CounterFrequency();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
  return ticks / frequency * 1'000'000'000ull + ticks % frequency * 1'000'000'000ull / frequency;
}

void HostSleepUntilNs(uint64_t deadline_ns) {
  for (;;) {
    const uint64_t now = HostMonotonicNs();
    if (now >= deadline_ns) return;
    const uint64_t left = deadline_ns - now;
    if (sleep_timer != nullptr) {
      LARGE_INTEGER due{};
      due.QuadPart = -static_cast<LONGLONG>(left / 100);  // relative, in 100 ns units
      if (due.QuadPart == 0) return;
      if (SetWaitableTimer(sleep_timer, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(sleep_timer, INFINITE);
        continue;
      }
    }
    Sleep(static_cast<DWORD>((left + 999'999) / 1'000'000));
  }
}

void HostPrepare() {
  // A high-resolution timer where Windows has one (10 1803 and later),
  // else the 1 ms scheduler tick, instead of the default 15.6 ms.
  sleep_timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (sleep_timer == nullptr) {
    timeBeginPeriod(1);
    sleep_timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  }
  finished_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  SDL_SetHint(SDL_HINT_WINDOWS_ENABLE_MESSAGELOOP, "0");
}

void HostPumpMessages() {
  constexpr ULONGLONG kMostMs = 20;
  const ULONGLONG start = GetTickCount64();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (GetTickCount64() - start >= kMostMs) return;
  }
}

bool HostQuitAsked() { return console_quit; }

void HostFinished() {
  if (finished_event != nullptr) SetEvent(finished_event);
}

// No fork here: the question is asked in the program itself.
// Direct3D always finds an adapter; whether it draws in software is asked.
bool HostMayHaveGpu() { return true; }

bool HostUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool HostAnswerApart(bool (*question)()) { return question(); }

}  // namespace platform

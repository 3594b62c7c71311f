// The Windows host: QueryPerformanceCounter, a waitable high-resolution
// timer for the sleeps, and the console's Ctrl+C, Ctrl+Break and close
// taken as Esc is. Closing the console ends the process once the handler
// returns, so the handler waits (a bounded time) for the program to finish
// its goodbye and save. The Direct3D adapter's name is read through the
// device SDL's renderer made (COM calls only: no DLL beyond SDL's own).
#include <windows.h>
// Direct3D 9 and 11 and DXGI, whose devices SDL's header names.
#include <d3d11.h>
#include <d3d9.h>
#include <dxgi.h>

#include <SDL_hints.h>
#include <SDL_render.h>
#include <SDL_system.h>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <string_view>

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

// UTF-8 for a wide string of at most `size` characters.
std::string Utf8(const wchar_t* wide, std::size_t size) {
  const int length = static_cast<int>(wcsnlen(wide, size));
  if (length == 0) return {};
  std::string out(static_cast<std::size_t>(length) * 4, '\0');
  const int written =
      WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

// Direct3D 9: the adapter the device was made on.
std::string Direct3D9Adapter(IDirect3DDevice9* device) {
  std::string name;
  IDirect3D9* direct3d = nullptr;
  if (SUCCEEDED(device->GetDirect3D(&direct3d)) && direct3d != nullptr) {
    D3DDEVICE_CREATION_PARAMETERS creation{};
    const UINT adapter =
        SUCCEEDED(device->GetCreationParameters(&creation)) ? creation.AdapterOrdinal : D3DADAPTER_DEFAULT;
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (SUCCEEDED(direct3d->GetAdapterIdentifier(adapter, 0, &identifier))) {
      name.assign(identifier.Description, strnlen(identifier.Description, sizeof identifier.Description));
    }
    direct3d->Release();
  }
  return name;
}

// Direct3D 11: the DXGI adapter behind the device.
std::string Direct3D11Adapter(ID3D11Device* device) {
  std::string name;
  IDXGIDevice* dxgi = nullptr;
  if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi))) && dxgi != nullptr) {
    IDXGIAdapter* adapter = nullptr;
    if (SUCCEEDED(dxgi->GetAdapter(&adapter)) && adapter != nullptr) {
      DXGI_ADAPTER_DESC description{};
      if (SUCCEEDED(adapter->GetDesc(&description))) {
        name = Utf8(description.Description, sizeof description.Description / sizeof(wchar_t));
      }
      adapter->Release();
    }
    dxgi->Release();
  }
  return name;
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

bool HostTimedWaitsArePrecise() { return false; }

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

// SDL hands out its device with a reference of the caller's own. Each
// device is asked for only by its own renderer's name: SDL's call for the
// other one would leave an error behind.
std::string HostRendererAdapter(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return {};
  const std::string_view name = info.name;
  std::string adapter;
  if (name == "direct3d") {
    if (IDirect3DDevice9* device = SDL_RenderGetD3D9Device(renderer)) {
      adapter = Direct3D9Adapter(device);
      device->Release();
    }
  } else if (name == "direct3d11") {
    if (ID3D11Device* device = SDL_RenderGetD3D11Device(renderer)) {
      adapter = Direct3D11Adapter(device);
      device->Release();
    }
  }
  return adapter;
}

bool HostAnswerApart(bool (*question)()) { return question(); }

}  // namespace platform

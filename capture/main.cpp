// vexilune-capture: records the show, headless, as a video with its music.
#ifdef _WIN32
// windows.h first: shellapi.h needs its definitions.
#include <windows.h>

#include <conio.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#endif

#include <string>
#include <vector>

#include "capture/capture.h"

#ifdef _WIN32
namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// The arguments as UTF-8, whatever the code page: main's narrow argv holds
// only names of the ANSI code page.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(Utf8(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return args;
}

// Started from Explorer (a double click), the capture has a console of its
// own, which closes with it; from a command prompt it shares one, and under
// wine in a Unix terminal its parent is not Explorer.
bool StartedByExplorer() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  }
  bool explorer = false;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && parent != 0; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == parent) explorer = _wcsicmp(entry.szExeFile, L"explorer.exe") == 0;
  }
  CloseHandle(snapshot);
  return explorer;
}

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  const bool wait_for_key = args.empty() && StartedByExplorer();
  const int status = capture::CaptureMain(args);
  if (wait_for_key) {
    std::fputs("\nPress a key to close this window.\n", stderr);
    _getch();
  }
  return status;
}
#else
int main(int argc, char** argv) { return capture::CaptureMain(std::vector<std::string>(argv + 1, argv + argc)); }
#endif

// Windows: ffmpeg.exe is found on PATH by CreateProcessW's own search and
// started with a pipe on its standard input; its output and errors go where
// the capture's go.
// windows.h first: the headers after it need its definitions.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture/stop_signals.h"
#include "capture/video_encoder.h"

namespace capture {
namespace {

// One argument quoted as CommandLineToArgvW and the C library read it back.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out(1, '"');
  size_t backslashes = 0;
  for (const char c : arg) {
    // Backslashes are only counted until the next character shows whether they stand before a
    // quote.
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: doubled there, and the quote escaped.
    for (size_t i = 0; i < (c == '"' ? backslashes * 2 + 1 : backslashes); ++i) out.push_back('\\');
    backslashes = 0;
    out.push_back(c);
  }
  for (size_t i = 0; i < backslashes * 2; ++i) out.push_back('\\');
  out.push_back('"');
  return out;
}

std::wstring Wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  // The length of -1 makes size include the terminating null: "abc" gives 4 and a string of 3. A
  // failed conversion gives 0 and an empty string.
  std::wstring out(static_cast<size_t>(size > 0 ? size - 1 : 0), L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  return out;
}

std::string LastError() {
  return "Windows error " + std::to_string(GetLastError());
}

constexpr const char* kFfmpegMissing =
    "ffmpeg.exe not found: get a Windows build of ffmpeg (https://ffmpeg.org/download.html), put the folder "
    "holding ffmpeg.exe on PATH or beside vexilune-capture.exe, or use --no-video";

std::string CommandLine(const std::vector<std::string>& args) {
  std::string command;
  for (const std::string& arg : args) {
    if (!command.empty()) command.push_back(' ');
    command += Quoted(arg);
  }
  return command;
}

// Starts `args` found as the system finds a program (the capture's folder,
// then PATH), with the given standard handles.
bool StartProcess(const std::vector<std::string>& args, HANDLE input, HANDLE output, PROCESS_INFORMATION& process,
                  std::string& error) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring command_line = Wide(CommandLine(args));
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    return true;
  }
  const DWORD code = GetLastError();
  error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? std::string(kFfmpegMissing)
                                                                       : "cannot start ffmpeg: " + LastError();
  return false;
}

}  // namespace

bool CheckFfmpeg(std::string& error) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  PROCESS_INFORMATION process{};
  const bool started = StartProcess({"ffmpeg", "-hide_banner", "-loglevel", "error", "-version"},
                                    GetStdHandle(STD_INPUT_HANDLE), nul, process, error);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  if (status == 0) return true;
  error = "ffmpeg on PATH does not run (ffmpeg -version failed)";
  return false;
}

bool VideoEncoder::Start(const VideoSettings& settings, std::string& error) {
  settings_ = settings;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 20)) {
    error = "cannot make a pipe: " + LastError();
    return false;
  }
  // Only the read end goes to ffmpeg.
  SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process{};
  const bool started =
      StartProcess(FfmpegArguments(settings), read_end, GetStdHandle(STD_OUTPUT_HANDLE), process, error);
  CloseHandle(read_end);
  if (!started) {
    CloseHandle(write_end);
    return false;
  }
  pipe_fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
  process_ = process.hProcess;
  if (pipe_fd_ < 0) {
    CloseHandle(write_end);
    error = "cannot use the pipe to ffmpeg";
    Finish(error);
    return false;
  }
  return true;
}

bool VideoEncoder::Finish(std::string& error) {
  if (pipe_fd_ >= 0) _close(pipe_fd_);
  pipe_fd_ = -1;
  if (process_ == nullptr) return false;
  // A stop signal ends the wait; Abandon then ends ffmpeg.
  while (WaitForSingleObject(process_, 50) == WAIT_TIMEOUT) ThrowIfStopped();
  DWORD status = 1;
  GetExitCodeProcess(process_, &status);
  CloseHandle(process_);
  process_ = nullptr;
  if (status == 0) return true;
  error = "ffmpeg failed writing " + settings_.output_name + " (exit status " + std::to_string(status) + ")";
  return false;
}

void VideoEncoder::Abandon() {
  if (pipe_fd_ >= 0) _close(pipe_fd_);
  pipe_fd_ = -1;
  if (process_ == nullptr) return;
  TerminateProcess(process_, 1);
  // TerminateProcess only requests the end; after this wait the process is really gone.
  WaitForSingleObject(process_, INFINITE);
  CloseHandle(process_);
  process_ = nullptr;
}

}  // namespace capture

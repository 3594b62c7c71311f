// Windows: ffmpeg.exe is looked for on PATH (';' between folders, with and
// without ".exe") and started with a pipe on its standard input; its
// output and errors go where the capture's go.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>

#include "capture/video_encoder.h"

namespace capture {
namespace {

// ffmpeg is located on PATH, given a command line built from the shared argument list, and started
// with the read end of a pipe as its standard input. Start leaves the process handle in process_
// and the write end, wrapped as a C descriptor, in pipe_fd_, where WriteFrame finds it. Finish
// closes the pipe before waiting, so that ffmpeg sees the end of its input; Abandon terminates the
// process instead. Both clear the two members, which makes a later Abandon do nothing.
bool IsRegularFile(const std::string& path) {
  struct _stat64 info {};
  return _stat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFREG) != 0;
}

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

}  // namespace

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(';', start), dirs.size());
    std::string dir = dirs.substr(start, end - start);
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
    start = end + 1;
    // An empty entry is skipped here and does not stand for the current directory.
    if (dir.empty()) continue;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    for (const std::string& candidate : {dir + name + ".exe", dir + name}) {
      if (IsRegularFile(candidate)) return candidate;
    }
  }
  return {};
}

bool VideoEncoder::Start(const VideoSettings& settings, std::string& error) {
  settings_ = settings;
  const std::string ffmpeg = FindOnPath("ffmpeg");
  if (ffmpeg.empty()) {
    error = "ffmpeg.exe not found on PATH (put ffmpeg's bin folder on PATH, or use --no-video)";
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 20)) {
    error = "cannot make a pipe: " + LastError();
    return false;
  }
  // Only the read end goes to ffmpeg.
  SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read_end;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::string command;
  for (const std::string& arg : FfmpegArguments(settings)) {
    if (!command.empty()) command.push_back(' ');
    command += Quoted(arg);
  }
  // CreateProcessW may modify the command line in place, so it needs a writable buffer of its own.
  std::wstring command_line = Wide(command);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(Wide(ffmpeg).c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process);
  // ffmpeg has its inherited copy; once this one is closed, writes fail when ffmpeg exits.
  CloseHandle(read_end);
  if (!started) {
    error = "cannot start " + ffmpeg + ": " + LastError();
    CloseHandle(write_end);
    return false;
  }
  CloseHandle(process.hThread);
  // On success the descriptor owns the handle, and _close releases both. Binary mode keeps pixel
  // bytes of value 10 from being expanded to a carriage return and line feed.
  pipe_fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
  process_ = process.hProcess;
  if (pipe_fd_ < 0) {
    // Without a descriptor the handle is still ours to close. That also ends ffmpeg's input, so
    // the wait inside Finish can return.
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
  WaitForSingleObject(process_, INFINITE);
  // Starts as a failure, so an exit code that cannot be read is not taken for success.
  DWORD status = 1;
  GetExitCodeProcess(process_, &status);
  CloseHandle(process_);
  process_ = nullptr;
  if (status == 0) return true;
  error = "ffmpeg failed writing " + settings_.output_path + " (exit status " + std::to_string(status) + ")";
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

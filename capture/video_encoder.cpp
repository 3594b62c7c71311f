// Spawns ffmpeg with a pipe on its standard input and feeds it frames.
#include "capture/video_encoder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "capture/stop_signals.h"
#include "platform/core/file_input.h"
#include "platform/core/retrace.h"

#ifndef _WIN32
// Frames are scaled to the output size and written as headerless RGB to an ffmpeg child process,
// which reads the audio from a WAV file by itself. The order is Start, WriteFrame for each frame,
// then Finish; Abandon kills a child that was not finished and also runs from the destructor. pid_
// and pipe_fd_ carry the state between these calls, and a negative value means there is nothing to
// wait for or close. Scaling, the argument list and WriteFrame serve Windows too, while the
// process handling here is for the other systems.
extern char** environ;
#endif

namespace capture {
namespace {

// The video runs at the adapter's own refresh rate, as an exact fraction.
std::string FrameRate() {
  return std::to_string(platform::retrace::kDotClockHz) + "/" + std::to_string(platform::retrace::kDotsPerRefresh);
}

// ffmpeg reads a frame (3.7 MB at 1280×960) in pieces of the pipe's size;
// with the default 64 KiB each piece is a wake-up of both processes. A
// pipe of 1 MiB (what an unprivileged process may ask for by default)
// keeps the encoder fed at its own speed.
constexpr int kPipeBytes = 1 << 20;

// Writes all of `bytes`; a stop signal that interrupts a write ends it.
bool WriteToPipe(int fd, const uint8_t* bytes, std::size_t size) {
#ifdef _WIN32
  return platform::WriteAll(fd, bytes, size);
#else
  // A pipe may take only part of the buffer, so the pointer and the remaining size advance by what
  // was accepted.
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    // EINTR means nothing was written by this call; unless a stop signal was noted, the same bytes
    // are tried again.
    if (put < 0 && errno == EINTR) {
      ThrowIfStopped();
      continue;
    }
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
#endif
}

}  // namespace

int VideoWidth(const VideoSettings& settings) { return settings.square ? 640 : 1280; }
int VideoHeight(const VideoSettings& settings) { return settings.square ? 400 : 960; }

std::vector<uint8_t> ScaleImage(const platform::RgbImage& image, int width, int height) {
  std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * 3);
  std::vector<int> source_column(static_cast<std::size_t>(width));
  // Works on pixel centres in integers: from 320 to 1280 columns, x = 3 gives 7 * 320 / 2560 = 0
  // and x = 4 gives 9 * 320 / 2560 = 1, so each source column appears four times. The last, x =
  // 1279, gives 319 and stays inside the image.
  for (int x = 0; x < width; ++x) source_column[x] = (2 * x + 1) * image.width / (2 * width);
  for (int y = 0; y < height; ++y) {
    // The ratio need not be whole: from 200 to 960 rows, source row 0 fills output rows 0 to 4,
    // but source row 2 only rows 10 to 13.
    const int source_y = (2 * y + 1) * image.height / (2 * height);
    const uint8_t* in = image.rgb.data() + static_cast<std::size_t>(source_y) * image.width * 3;
    uint8_t* row = out.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) std::memcpy(row + 3 * x, in + 3 * source_column[x], 3);
  }
  return out;
}

std::vector<std::string> FfmpegArguments(const VideoSettings& settings) {
  // Raw video has no header, so this size must match the bytes WriteFrame sends; both come from
  // VideoWidth and VideoHeight.
  const std::string size = std::to_string(VideoWidth(settings)) + "x" + std::to_string(VideoHeight(settings));
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size,
                                "-framerate", FrameRate(), "-i", "pipe:0", "-i", settings.audio_wav,
                                "-map", "0:v:0", "-map", "1:a:0"};
  // H.264 with yuv420p and AAC is lossy and halves the colour resolution both ways; FFV1 with bgr0
  // and FLAC keeps the 8-bit RGB values exactly.
  if (settings.h264) {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "16", "-pix_fmt", "yuv420p",
                             "-c:a", "aac", "-b:a", "192k"});
  } else {
    args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "12", "-slicecrc", "1",
                             "-pix_fmt", "bgr0", "-c:a", "flac"});
  }
  // 640×400 is 16:10 when shown with square pixels, so the player has to be told the shape;
  // 1280×960 is 4:3 already.
  if (settings.square) args.insert(args.end(), {"-aspect", "4:3"});
  args.push_back(settings.output_path);
  return args;
}

// Finding and starting ffmpeg on Windows is in video_process_windows.cpp.
#ifndef _WIN32
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets an empty last entry count: "/usr/bin:" has size 9, and start = 9 still yields ".",
  // the current directory.
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat info {};
    // Directories can pass the X_OK test as well, hence the check for a regular file.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

#endif

VideoEncoder::~VideoEncoder() { Abandon(); }

#ifndef _WIN32
bool VideoEncoder::Start(const VideoSettings& settings, std::string& error) {
  settings_ = settings;
  const std::string ffmpeg = FindOnPath("ffmpeg");
  if (ffmpeg.empty()) {
    error = "ffmpeg not found on PATH (install the Debian package ffmpeg, or use --no-video)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
#ifdef F_SETPIPE_SZ
  // The result is ignored because a refused size only leaves the pipe at its default.
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
#endif
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy onto standard input must come before the closes. The child also drops the write end,
  // or it would hold its own input open and never see the end of it.
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> args = FfmpegArguments(settings);
  std::vector<char*> argv;
  // These pointers lead into args, which must stay alive and unchanged until posix_spawn returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A group of its own: Ctrl+C at the terminal reaches only the capture,
  // which then stops ffmpeg itself (a half-fed ffmpeg would print its own
  // complaints about the last frame).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int status = posix_spawn(&pid_, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy of the read end gone, writing fails once ffmpeg has exited instead of
  // blocking on a full pipe.
  close(fds[0]);
  // posix_spawn returns the error number itself and does not report through errno.
  if (status != 0) {
    close(fds[1]);
    pid_ = -1;
    error = "cannot start " + ffmpeg + ": " + std::strerror(status);
    return false;
  }
  pipe_fd_ = fds[1];
  return true;
}

#endif

bool VideoEncoder::WriteFrame(const platform::RgbImage& image, std::string& error) {
  const int width = VideoWidth(settings_);
  const int height = VideoHeight(settings_);
  const std::vector<uint8_t> pixels = ScaleImage(image, width, height);
  if (WriteToPipe(pipe_fd_, pixels.data(), pixels.size())) return true;
  error = "ffmpeg stopped taking frames (see its message above)";
  return false;
}

#ifndef _WIN32
bool VideoEncoder::Finish(std::string& error) {
  // Closing the pipe is what tells ffmpeg the video is over; waiting first would leave both
  // processes waiting for each other.
  if (pipe_fd_ >= 0) close(pipe_fd_);
  pipe_fd_ = -1;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) ThrowIfStopped();
  // Saved at once, since building the message below could change errno.
  const int wait_error = errno;
  if (waited < 0) {
    pid_ = -1;
    error = "cannot learn how ffmpeg ended writing " + settings_.output_path + ": " + std::strerror(wait_error);
    return false;
  }
  // The child has been reaped and its number may be reused, so Abandon must not signal it. When
  // the wait throws instead, pid_ stays set and Abandon still ends the child.
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "ffmpeg failed writing " + settings_.output_path +
          (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")" : " (killed)");
  return false;
}

void VideoEncoder::Abandon() {
  if (pipe_fd_ >= 0) close(pipe_fd_);
  pipe_fd_ = -1;
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaps the killed child. An interrupted wait is repeated without throwing, because this also
  // runs in the destructor.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

#endif

}  // namespace capture

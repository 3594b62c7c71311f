// Spawns ffmpeg with a pipe on its standard input and feeds it frames.
#include "capture/video_encoder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

#ifndef _WIN32
// ffmpeg reads a frame in pieces of the pipe's size; with the default
// 64 KiB each piece is a wake-up of both processes. A pipe of 1 MiB (what
// an unprivileged process may ask for by default) keeps the encoder fed at
// its own speed.
constexpr int kPipeBytes = 1 << 20;

constexpr const char* kFfmpegMissing =
    "ffmpeg not found on PATH (install the Debian package ffmpeg, or use --no-video)";

// Writes all of `bytes` into the non-blocking pipe, waiting for room and
// for a stop signal at once.
bool WriteToPipe(int fd, const uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    ThrowIfStopped();
    const ssize_t put = write(fd, bytes, size);
    if (put > 0) {
      bytes += put;
      size -= static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waits[2] = {{fd, POLLOUT, 0}, {StopSignalDescriptor(), POLLIN, 0}};
      poll(waits, waits[1].fd >= 0 ? 2 : 1, -1);
    } else if (put == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Starts `args` as posix_spawnp finds its program on PATH, in a process
// group of its own: Ctrl+C at the terminal reaches only the capture, which
// then stops ffmpeg itself (a half-fed ffmpeg would print its own
// complaints about the last frame). `input` becomes its standard input
// (-1: the capture's); `close_fd` is closed in it; `quiet` gives it
// /dev/null for its standard output (and input, when none is given). Yields posix_spawnp's error number.
int Spawn(std::vector<std::string> args, int input, int close_fd, bool quiet, pid_t& pid) {
#ifdef VEXILUNE_CAPTURE_WITHOUT_VIDEO
  // The build for node starts no programs (it never gets this far).
  (void)args, (void)input, (void)close_fd, (void)quiet;
  pid = -1;
  return ENOSYS;
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input);
  }
  if (close_fd >= 0) posix_spawn_file_actions_addclose(&actions, close_fd);
  if (quiet) {
    if (input < 0) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int status = posix_spawnp(&pid, args[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) pid = -1;
  return status;
#endif
}

// Waits for `pid` to end, looking out for a stop signal meanwhile.
bool WaitFor(pid_t pid, int& status) {
  for (;;) {
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) return true;
    if (waited < 0 && errno != EINTR) return false;
    ThrowIfStopped();
    pollfd stop{StopSignalDescriptor(), POLLIN, 0};
    poll(&stop, stop.fd >= 0 ? 1 : 0, 20);
  }
}
#endif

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
  const std::string size = std::to_string(kPipedWidth) + "x" + std::to_string(kPipedHeight);
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size,
                                "-framerate", FrameRate(), "-i", "pipe:0", "-i", settings.audio_wav,
                                "-map", "0:v:0", "-map", "1:a:0"};
  if (settings.h264) {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "16", "-pix_fmt", "yuv420p",
                             "-c:a", "aac", "-b:a", "192k"});
  } else {
    args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "12", "-slicecrc", "1",
                             "-pix_fmt", "bgr0", "-c:a", "flac"});
  }
  if (settings.square) {
    args.insert(args.end(), {"-aspect", "4:3"});
  } else {
    // Each output pixel the input pixel under its centre, as ScaleImage
    // takes it, still in RGB: the encoder's own conversion (to YUV for
    // H.264) then sees the frames the capture used to scale itself, and
    // makes the same video of them.
    args.insert(args.end(), {"-vf", "scale=" + std::to_string(VideoWidth(settings)) + ":" +
                                        std::to_string(VideoHeight(settings)) + ":flags=neighbor,format=rgb24"});
  }
  args.push_back(settings.output_path);
  return args;
}

// Starting ffmpeg on Windows is in video_process_windows.cpp.
#ifndef _WIN32
bool CheckFfmpeg(std::string& error) {
  pid_t pid = -1;
  const int started = Spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-version"}, -1, -1, true, pid);
  if (started != 0) {
    error = started == ENOENT ? kFfmpegMissing : std::string("cannot start ffmpeg: ") + std::strerror(started);
    return false;
  }
  int status = 0;
  if (!WaitFor(pid, status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "ffmpeg on PATH does not run (ffmpeg -version failed)";
    return false;
  }
  return true;
}
#endif

VideoEncoder::~VideoEncoder() { Abandon(); }

#ifndef _WIN32
bool VideoEncoder::Start(const VideoSettings& settings, std::string& error) {
  settings_ = settings;
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
#ifdef F_SETPIPE_SZ
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
#endif
  const int started = Spawn(FfmpegArguments(settings), fds[0], fds[1], false, pid_);
  close(fds[0]);
  if (started != 0) {
    close(fds[1]);
    error = started == ENOENT ? kFfmpegMissing : std::string("cannot start ffmpeg: ") + std::strerror(started);
    return false;
  }
  // Non-blocking, so that a stalled ffmpeg holds up only a poll that a
  // stop signal also ends.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  pipe_fd_ = fds[1];
  return true;
}

#endif

bool VideoEncoder::WriteFrame(const platform::RgbImage& image, std::string& error) {
  const std::vector<uint8_t> pixels = ScaleImage(image, kPipedWidth, kPipedHeight);
#ifdef _WIN32
  const bool written = platform::WriteAll(pipe_fd_, pixels.data(), pixels.size());
#else
  const bool written = WriteToPipe(pipe_fd_, pixels.data(), pixels.size());
#endif
  if (written) return true;
  error = "ffmpeg stopped taking frames (see its message above)";
  return false;
}

#ifndef _WIN32
bool VideoEncoder::Finish(std::string& error) {
  if (pipe_fd_ >= 0) close(pipe_fd_);
  pipe_fd_ = -1;
  if (pid_ <= 0) return false;
  int status = 0;
  if (!WaitFor(pid_, status)) {
    const int wait_error = errno;
    pid_ = -1;
    error = "cannot learn how ffmpeg ended writing " + settings_.output_name + ": " + std::strerror(wait_error);
    return false;
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "ffmpeg failed writing " + settings_.output_name +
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

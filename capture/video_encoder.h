// The video: frames scaled to the output size and piped as raw RGB into the
// ffmpeg command, which muxes them with the audio from a WAV file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/frame_image.h"

namespace capture {

struct VideoSettings {
  bool h264 = false;
  // Square pixels at 640×400 with a 4:3 display-aspect flag, instead of
  // 1280×960 with the 4:3 shape already in the pixels.
  bool square = false;
  std::string audio_wav;
  std::string output_path;
};

int VideoWidth(const VideoSettings& settings);
int VideoHeight(const VideoSettings& settings);

// Nearest neighbour, sampling each output pixel's centre.
std::vector<uint8_t> ScaleImage(const platform::RgbImage& image, int width, int height);

// Whether this build can make a video at all: a build that cannot start
// programs (the one for node) writes everything but the video.
#ifdef VEXILUNE_CAPTURE_WITHOUT_VIDEO
inline constexpr bool kVideoBuilt = false;
#else
inline constexpr bool kVideoBuilt = true;
#endif

// The ffmpeg arguments, program name first.
std::vector<std::string> FfmpegArguments(const VideoSettings& settings);
// The full path of an executable found on PATH, or empty.
std::string FindOnPath(const std::string& name);

class VideoEncoder {
 public:
  VideoEncoder() = default;
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  bool Start(const VideoSettings& settings, std::string& error);
  // Throws CaptureStopped when a stop signal interrupts a blocked write.
  bool WriteFrame(const platform::RgbImage& image, std::string& error);
  // Closes the pipe and waits for ffmpeg; false when it failed. Throws
  // CaptureStopped when a stop signal interrupts the wait.
  bool Finish(std::string& error);
  // Stops an ffmpeg not yet finished and waits for it (also on destruction).
  void Abandon();

 private:
  VideoSettings settings_;
#ifdef _WIN32
  void* process_ = nullptr;  // ffmpeg's process handle
#else
  pid_t pid_ = -1;
#endif
  int pipe_fd_ = -1;
};

}  // namespace capture

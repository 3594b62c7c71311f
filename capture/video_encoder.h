// The video: frames at 640×400 (the graphics mode pixel-doubled) piped as
// raw RGB into the ffmpeg command, which scales them to the output size
// nearest-neighbour and muxes them with the audio from a WAV file. Every
// method runs on the capture's one thread.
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
  std::string audio_wav;    // as ffmpeg is given it (FfmpegFileName)
  std::string output_path;  // likewise
  std::string output_name;  // as the command line named it, for messages
};

int VideoWidth(const VideoSettings& settings);
int VideoHeight(const VideoSettings& settings);

// The frames' size down the pipe.
inline constexpr int kPipedWidth = 640;
inline constexpr int kPipedHeight = 400;

// Nearest neighbour, sampling each output pixel's centre (what ffmpeg's
// scale filter does with flags=neighbor).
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
// Whether ffmpeg can be started from PATH (it is run once with -version):
// false and what to do when it cannot.
bool CheckFfmpeg(std::string& error);

class VideoEncoder {
 public:
  VideoEncoder() = default;
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  bool Start(const VideoSettings& settings, std::string& error);
  // Throws CaptureStopped when a stop signal comes while it waits for room
  // in the pipe.
  bool WriteFrame(const platform::RgbImage& image, std::string& error);
  // Closes the pipe and waits for ffmpeg; false when it failed. Throws
  // CaptureStopped when a stop signal comes during the wait.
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

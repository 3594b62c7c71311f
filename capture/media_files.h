// The capture's own file formats: the audio as a WAV file, stills as PNG
// files, and the per-frame log as CSV.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "capture/show_run.h"
#include "platform/core/frame_image.h"

namespace capture {

// A WAV file written while its samples are made: the header, which needs
// the format and the length, is written last.
class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();

  bool Open(const std::string& path, std::string& error);
  // Signed samples; 8-bit ones are stored unsigned. A failed write is
  // reported by Close.
  void Append(std::span<const uint8_t> samples, uint16_t bits);
  // Writes the header for `format` (its bytes are not looked at).
  bool Close(const AudioTrack& format, std::string& error);

 private:
  void Flush();
  void Write(std::span<const uint8_t> bytes);

  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t data_bytes_ = 0;
  bool failed_ = false;
  int error_number_ = 0;
  std::vector<uint8_t> pending_;
};

// Each yields false and a reason when the file cannot be written; each
// opens its file with OpenOutput.
bool WriteWav(const std::string& path, const AudioTrack& audio, std::string& error);
bool WritePng(const std::string& path, const platform::RgbImage& image, std::string& error);
bool WriteFrameLog(const std::string& path, const std::vector<FrameRecord>& frames, std::string& error);

// `image` as a PNG file (8-bit RGB) into `file`; false when a write fails.
// Through libpng, as the tools write theirs, with its compression set in
// full so that every build writes the same bytes.
bool EncodePng(std::FILE* file, const platform::RgbImage& image);

// One CSV line of the log, without the line end.
std::string FrameLogLine(const FrameRecord& record);
inline constexpr const char* kFrameLogHeader = "frame,time_s,position,row,mode,display_crc32,palette_crc32";

}  // namespace capture

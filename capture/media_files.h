// The capture's own file formats: the audio as a WAV file, stills as PNG
// files, and the per-frame log as CSV.
#pragma once

#include <string>
#include <vector>

#include "capture/show_run.h"
#include "platform/core/frame_image.h"

namespace capture {

// Each yields false and a reason when the file cannot be written.
bool WriteWav(const std::string& path, const AudioTrack& audio, std::string& error);
bool WritePng(const std::string& path, const platform::RgbImage& image, std::string& error);
bool WriteFrameLog(const std::string& path, const std::vector<FrameRecord>& frames, std::string& error);

// One CSV line of the log, without the line end.
std::string FrameLogLine(const FrameRecord& record);
inline constexpr const char* kFrameLogHeader = "frame,time_s,position,row,mode,display_crc32,palette_crc32";

}  // namespace capture

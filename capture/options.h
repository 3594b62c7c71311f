// The command line of vexilune-capture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace capture {

struct Options {
  std::optional<uint32_t> seed;  // time of day in hundredths; from the clock when absent
  std::string log_path;          // per-frame CSV, empty for none
  std::string wav_path;          // the audio alone, empty for none
  bool stills = false;
  uint64_t stills_first = 0;
  uint64_t stills_last = 0;
  std::string stills_dir;
  bool video = true;
  bool h264 = false;
  bool square = false;
  std::string output_path = "vexilune.mkv";
  bool output_named = false;  // -o given
};

struct ParsedOptions {
  std::optional<Options> options;  // empty on an error or a request for help
  std::string message;             // the error, or the usage text
  bool help = false;
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace capture

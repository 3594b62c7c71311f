// Parses the capture's arguments; every mistake is one clear line.
#include "capture/options.h"

#include <charconv>
#include <limits>

namespace capture {
namespace {

// The whole text has to be one number. std::from_chars takes no leading space or plus sign, and no
// minus for an unsigned type. A text it reads in part, such as "12x", fails on the end check
// although value is already 12, so callers must not use value after false.
template <class Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc{} && result.ptr == end;
}

// The first dash splits the text: "10-20" gives 10 and 20, "5-5" a single frame, and "10--20"
// fails because "-20" is no unsigned number. A reversed range such as "20-10" has already filled
// both results when it is refused.
bool ParseRange(const std::string& text, uint64_t& first, uint64_t& last) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  return ParseNumber(text.substr(0, dash), first) && ParseNumber(text.substr(dash + 1), last) && first <= last;
}

ParsedOptions Error(std::string message) {
  ParsedOptions parsed;
  parsed.message = std::move(message);
  return parsed;
}

}  // namespace

std::string UsageText() {
  return "usage: vexilune-capture [--seed N] [--log FILE.csv] [--wav FILE.wav] [--stills FIRST-LAST DIR]\n"
         "                        [--no-video] [--h264] [--square] [-o FILE]\n"
         "Runs the show headless in the current directory and writes it as a video (default vexilune.mkv).\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Cannot wrap below zero, since i is less than the size here. Each option tests needs() before
    // it reads args[i + 1], and the short circuit keeps that read within the vector.
    const std::size_t left = args.size() - i - 1;
    auto needs = [&](std::size_t count) { return left >= count; };
    if (arg == "-h" || arg == "--help") {
      ParsedOptions parsed;
      parsed.help = true;
      parsed.message = UsageText();
      return parsed;
    } else if (arg == "--seed") {
      uint32_t seed = 0;
      if (!needs(1) || !ParseNumber(args[i + 1], seed)) return Error("--seed needs a number from 0 to 4294967295");
      options.seed = seed;
      ++i;
    } else if (arg == "--log" || arg == "--wav" || arg == "-o") {
      if (!needs(1) || args[i + 1].empty()) return Error(arg + " needs a file name");
      (arg == "--log" ? options.log_path : arg == "--wav" ? options.wav_path : options.output_path) = args[i + 1];
      if (arg == "-o") options.output_named = true;
      ++i;
    } else if (arg == "--stills") {
      // A bad range may leave its numbers in options, which does no harm: Error returns a fresh
      // result without them.
      if (!needs(2) || !ParseRange(args[i + 1], options.stills_first, options.stills_last) || args[i + 2].empty()) {
        return Error("--stills needs a frame range FIRST-LAST (FIRST <= LAST) and a directory");
      }
      options.stills = true;
      options.stills_dir = args[i + 2];
      i += 2;
    } else if (arg == "--no-video") {
      options.video = false;
    } else if (arg == "--h264") {
      options.h264 = true;
    } else if (arg == "--square") {
      options.square = true;
    } else {
      return Error("unknown argument '" + arg + "'");
    }
  }
  // Checked after the loop so that the order of the arguments does not matter. The flag
  // output_named is needed because output_path has a default and cannot tell whether -o was given.
  if (!options.video && (options.output_named || options.h264 || options.square)) {
    std::string unused;
    for (const auto& [given, name] : {std::pair{options.output_named, "-o"}, std::pair{options.h264, "--h264"},
                                      std::pair{options.square, "--square"}}) {
      // With -o and --square given, the list reads "-o, --square".
      if (given) unused += std::string(unused.empty() ? "" : ", ") + name;
    }
    return Error("--no-video makes no video, so " + unused + " would do nothing: leave out one or the other");
  }
  ParsedOptions parsed;
  parsed.options = options;
  return parsed;
}

}  // namespace capture

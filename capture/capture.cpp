// The capture's passes: one run for the log, the audio and the stills, and,
// for a video, a second identical run whose frames go to ffmpeg.
#include "capture/capture.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "capture/media_files.h"
#include "capture/output_files.h"
#include "capture/show_run.h"
#include "capture/stop_signals.h"
#include "capture/video_encoder.h"
#include "music/devices.h"
#include "music/sound_config.h"
#include "platform/core/retrace.h"
#include "platform/core/runtime.h"
#include "platform/core/text_raster.h"

namespace capture {
namespace {

namespace fs = std::filesystem;

// The show ends at position 24, row 24.
constexpr double kSongRows = 24 * 64 + 24;

class ProgressBar {
 public:
  explicit ProgressBar(std::string label) : label_(std::move(label)), shown_(isatty(STDERR_FILENO) != 0) {}
  void Show(double fraction) {
    if (!shown_) return;
    // Only forward: the goodbye screen hears no song position.
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (percent <= last_percent_) return;
    last_percent_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r%-14s [%s%s] %3d%%", label_.c_str(), std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), percent);
    std::fflush(stderr);
  }
  void Done() {
    if (!shown_) return;
    Show(1.0);
    std::fputc('\n', stderr);
  }

 private:
  std::string label_;
  bool shown_;
  int last_percent_ = -1;
};

uint32_t SeedFromClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto since_second = std::chrono::system_clock::now().time_since_epoch() % std::chrono::seconds(1);
  const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10;
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + hundredths);
}

void Say(const std::string& message) { std::fprintf(stderr, "vexilune-capture: %s\n", message.c_str()); }

// A failure's line; a stop signal noted meanwhile (a write to a FIFO
// interrupted, say) ends the capture as that signal instead.
bool Fail(const std::string& message) {
  ThrowIfStopped();
  Say(message);
  return false;
}

// What the capture writes where, worked out before the show runs.
struct Plan {
  std::optional<OutputTarget> log;
  std::optional<OutputTarget> wav;
  std::optional<OutputTarget> video;
  std::string temporary_directory;       // for the video's audio, when it needs a WAV of its own
  std::vector<std::string> directories;  // where temporaries go, stale ones first removed
};

// Open files the show and the capture need at most at once (the standard
// streams, the stop pipe, a data file, an output, ffmpeg's pipe) with room.
constexpr unsigned kDescriptorsNeeded = 16;

bool CheckDescriptors() {
#ifndef _WIN32
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kDescriptorsNeeded) return true;
  if (limit.rlim_max >= kDescriptorsNeeded) {
    limit.rlim_cur = kDescriptorsNeeded;
    if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return true;
  }
  return Fail("the capture needs room for " + std::to_string(kDescriptorsNeeded) +
              " open files, and ulimit -n allows " + std::to_string(limit.rlim_cur) + " (raise it: ulimit -n " +
              std::to_string(kDescriptorsNeeded) + ")");
#else
  return true;
#endif
}

std::string DirectoryOf(const std::string& file) {
  const fs::path path = PathOf(file);
  return path.has_parent_path() ? Utf8Of(path.parent_path()) : std::string(".");
}

bool PlanOutputs(const Options& options, Plan& plan) {
  if (!CheckDescriptors()) return false;
  if (!music::FindNameIgnoringCase("sound.cfg")) {
    return Fail("no SOUND.CFG in the current directory: start the show once there to choose the sound "
                "device (the capture cannot answer the first-run setup)");
  }
  if (options.video && !kVideoBuilt) {
    return Fail(
        "this build of the capture cannot start ffmpeg, so it makes no video: add --no-video, or use the "
        "native vexilune-capture");
  }
  std::string error;
  if (options.video && !CheckFfmpeg(error)) return Fail(error);
  std::vector<OutputTarget> outputs;
  auto resolve = [&](const char* option, const std::string& path, std::optional<OutputTarget>& into) {
    if (path.empty()) return true;
    OutputTarget target;
    if (!ResolveOutput({option, path}, target, error)) return Fail(error);
    if (!target.in_place) plan.directories.push_back(DirectoryOf(target.file));
    outputs.push_back(target);
    into = target;
    return true;
  };
  if (!resolve("--log", options.log_path, plan.log) || !resolve("--wav", options.wav_path, plan.wav)) return false;
  if (options.video && !resolve("-o", options.output_path, plan.video)) return false;
  StillsRequest stills{options.stills_dir, options.stills_first, options.stills_last};
  if (options.stills) {
    // As mkdir makes it: the directory itself, never its parents.
    const fs::path dir = PathOf(options.stills_dir);
    const fs::path parent = dir.has_parent_path() ? dir.parent_path() : fs::path(".");
    std::error_code ignored;
    if (fs::exists(dir, ignored) && !fs::is_directory(dir, ignored)) {
      return Fail("cannot write stills into " + options.stills_dir + ": it is not a directory");
    }
    if (!fs::is_directory(dir, ignored) && !fs::is_directory(parent, ignored)) {
      return Fail("cannot write stills into " + options.stills_dir + ": no directory " + Utf8Of(parent));
    }
    plan.directories.push_back(options.stills_dir);
  }
  if (!CheckDistinctOutputs(outputs, options.stills ? &stills : nullptr, error)) return Fail(error);
  // The video takes its audio from a WAV that ffmpeg can read whole: the
  // --wav output's temporary, else one of its own. A WAV written in place
  // is made there first, its header last, and then copied out.
  std::string temporary_directory;
  if ((options.video && !plan.wav) || (plan.wav && plan.wav->in_place)) {
    if (!TemporaryDirectory(plan.temporary_directory, error)) return Fail(error);
    plan.directories.push_back(plan.temporary_directory);
  } else if (TemporaryDirectory(temporary_directory, error)) {
    // Not written to, but a killed capture's audio may be there.
    plan.directories.push_back(temporary_directory);
  }
  return true;
}

// The stills' directory, made now if it is not there (and then removed
// again if the capture fails and leaves it empty).
bool MakeStillsDirectory(const Options& options, OutputFiles& files) {
  std::error_code error;
  const fs::path dir = PathOf(options.stills_dir);
  if (fs::create_directory(dir, error)) files.AddDirectory(options.stills_dir);
  if (!fs::is_directory(dir, error)) return Fail("cannot write stills into " + options.stills_dir);
  return true;
}

// Copies the finished WAV `from` into an output written in place.
bool CopyInto(const std::string& from, const std::string& to, std::string& error) {
  std::FILE* in = OpenInput(from);
  if (in == nullptr) {
    error = "cannot read back " + from + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* out = OpenOutput(to, error);
  bool ok = out != nullptr;
  std::vector<char> buffer(1 << 20);
  while (ok) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    if (got == 0) break;
    ok = std::fwrite(buffer.data(), 1, got, out) == got;
  }
  const int write_error = errno;
  std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  if (!ok && out != nullptr) error = "cannot write " + to + ": " + std::strerror(write_error);
  return ok;
}

// The first run: log, audio (into a WAV as it is made, when the run needs
// one) and stills. A show ended by the program's failure is false with the
// program's own lines on standard error and its status in the run. Yields
// in `audio_wav` the WAV the video takes its audio from.
bool RecordPass(const Options& options, const Plan& plan, uint32_t seed, ShowRun& run, OutputFiles& files,
                std::string& audio_wav) {
  ProgressBar progress("running show");
  std::string error;
  if (plan.wav && !plan.wav->in_place) {
    audio_wav = files.Begin(*plan.wav, error);
  } else if (plan.wav || options.video) {
    audio_wav = files.Scratch(plan.temporary_directory, "audio.wav", error);
  }
  if ((plan.wav || options.video) && audio_wav.empty()) return Fail(files.Named(error));
  WavFile wav;
  if (!audio_wav.empty() && !wav.Open(audio_wav, error)) return Fail(files.Named(error));
  if (options.stills && !MakeStillsDirectory(options, files)) return false;
  bool stills_ok = true;
  uint64_t stills_written = 0;
  platform::Monitor monitor;
  run = RunShow(
      seed,
      [&](const platform::HeadlessPc& pc, const FrameRecord& record) {
        ThrowIfStopped();
        progress.Show((record.position * 64 + record.row) / kSongRows);
        if (!options.stills || !stills_ok || record.frame < options.stills_first ||
            record.frame > options.stills_last) {
          return;
        }
        const std::string still = Utf8Of(PathOf(options.stills_dir) / StillName(record.frame));
        OutputTarget target;
        std::string name;
        stills_ok = ResolveOutput({"--stills", still}, target, error) && !(name = files.Begin(target, error)).empty();
        if (!stills_ok) return;
        monitor.ScanOut(pc, platform::CursorBlinkOn(record.frame));
        stills_ok = WritePng(name, platform::FrameImage(monitor), error);
        ++stills_written;
      },
      [&](std::span<const uint8_t> samples, const AudioTrack& format) { wav.Append(samples, format.bits); });
  progress.Done();
  if (run.exit_code != 0) {
    // As the window program leaves them in the terminal: the kit's
    // "Sound Error: " line, say.
    for (const std::string& line : run.text_lines) {
      if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
    }
    return false;
  }
  if (!stills_ok) return Fail(files.Named(error));
  if (!audio_wav.empty() && !wav.Close(run.audio, error)) return Fail(files.Named(error));
  if (plan.wav && plan.wav->in_place && !CopyInto(audio_wav, files.Begin(*plan.wav, error), error))
    return Fail(files.Named(error));
  if (plan.log) {
    const std::string name = files.Begin(*plan.log, error);
    if (name.empty() || !WriteFrameLog(name, run.frames, error)) return Fail(files.Named(error));
  }
  if (options.stills && !run.frames.empty()) {
    const uint64_t first = run.frames.front().frame;
    const uint64_t last = run.frames.back().frame;
    const std::string range =
        "--stills " + std::to_string(options.stills_first) + "-" + std::to_string(options.stills_last);
    if (stills_written == 0) {
      return Fail(range + " holds none of the show's frames, " + std::to_string(first) + " to " + std::to_string(last) +
                  "; no stills written");
    }
    if (options.stills_first < first || options.stills_last > last) {
      Say(range + ": the show's frames are " + std::to_string(first) + " to " + std::to_string(last) + "; " +
          std::to_string(stills_written) + " stills written");
    }
  }
  return true;
}

// The second run, frame by frame into ffmpeg; it must repeat the first.
bool VideoPass(const Options& options, const Plan& plan, const ShowRun& first, const std::string& audio_wav,
               OutputFiles& files) {
  std::string error;
  const std::string video_file = files.Begin(*plan.video, error);
  if (video_file.empty()) return Fail(files.Named(error));
  VideoSettings settings{options.h264, options.square, FfmpegFileName(audio_wav), FfmpegFileName(video_file),
                         options.output_path};
  VideoEncoder encoder;
  if (!encoder.Start(settings, error)) return Fail(files.Named(error));
  ProgressBar progress("encoding video");
  bool frames_ok = true;
  platform::Monitor monitor;
  const double total = static_cast<double>(first.frames.size());
  const ShowRun again = RunShow(
      first.seed,
      [&](const platform::HeadlessPc& pc, const FrameRecord& record) {
        ThrowIfStopped();
        progress.Show(record.frame / total);
        if (!frames_ok) return;
        monitor.ScanOut(pc, platform::CursorBlinkOn(record.frame));
        frames_ok = encoder.WriteFrame(platform::FrameImage(monitor), error);
      },
      [](std::span<const uint8_t>, const AudioTrack&) {});
  progress.Done();
  std::string finish_error;
  const bool finished = encoder.Finish(finish_error);
  if (!frames_ok) return Fail(files.Named(error));
  if (!finished) return Fail(files.Named(finish_error));
  if (!plan.video->in_place && OutputFiles::SizeOf(video_file) <= 0) {
    return Fail("ffmpeg ended as if it had succeeded but wrote nothing for " + options.output_path);
  }
  const bool same_frames = again.frames.size() == first.frames.size() &&
                           std::equal(again.frames.begin(), again.frames.end(), first.frames.begin(),
                                      [](const FrameRecord& a, const FrameRecord& b) {
                                        return a.display_crc32 == b.display_crc32 && a.palette_crc32 == b.palette_crc32;
                                      });
  if (!same_frames || again.frame_samples != first.frame_samples || again.audio_crc32 != first.audio_crc32) {
    return Fail("the second run of the show differed from the first; " + options.output_path + " is not reliable");
  }
  return true;
}

// What the audio is, from what SOUND.CFG selected.
void SayWhatIsHeard(const ShowRun& run) {
  if (run.sound_device == music::kSoundDevices[music::kNoSoundDevice].card_names[0]) {
    std::fprintf(stderr, "vexilune-capture: SOUND.CFG selects No Sound; the audio is silent\n");
    return;
  }
  std::fprintf(stderr, "vexilune-capture: SOUND.CFG selects %s; the audio is %u Hz, %u-bit %s\n",
               run.sound_device.c_str(), run.audio.rate_hz, run.audio.bits,
               run.audio.channels == 2 ? "stereo" : "mono");
}

// Both passes; the status to exit with. Whatever it wrote is in `files`.
int Capture(const Options& options, const Plan& plan, uint32_t seed, OutputFiles& files) {
  ShowRun run;
  std::string audio_wav;
  if (!RecordPass(options, plan, seed, run, files, audio_wav)) return run.exit_code != 0 ? run.exit_code : 1;
  SayWhatIsHeard(run);
  if (run.stopped_by_capture) Say("the show did not end by itself; Esc pressed");
  if (options.video && !VideoPass(options, plan, run, audio_wav, files)) return 1;
  std::string error;
  if (!files.Commit(error)) {
    Fail(error);
    return 1;
  }
  if (options.video) {
    std::fprintf(stderr, "vexilune-capture: %zu frames, %.2f s, written to %s\n", run.frames.size(),
                 static_cast<double>(run.frames.size()) / platform::retrace::kHz, options.output_path.c_str());
  }
  return 0;
}

}  // namespace

int RunCapture(const Options& options) {
  // Noted from the start: a signal during the checks (ffmpeg -version, a
  // FIFO's reader) ends the capture as one during the run does.
  StopSignals stop_signals;
  OutputFiles files;
  try {
    Plan plan;
    if (!PlanOutputs(options, plan)) return 1;
    for (const std::string& directory : plan.directories) RemoveStaleTemporaries(directory);
    const uint32_t seed = options.seed ? *options.seed : SeedFromClock();
    std::fprintf(stderr, "vexilune-capture: seed %u\n", seed);
    return Capture(options, plan, seed, files);
  } catch (const CaptureError& error) {
    Say(error.what());
  } catch (const CaptureStopped& stopped) {
    // The encoder has stopped ffmpeg on the way out.
    files.RemoveTemporaries();
    Say(stopped.what());
    EndBySignal(stopped.signal_number);
  }
  return 1;
}

int CaptureMain(const std::vector<std::string>& args) {
  const ParsedOptions parsed = ParseOptions(args);
  if (parsed.help) {
    std::fputs(parsed.message.c_str(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "vexilune-capture: %s\n%s", parsed.message.c_str(), UsageText().c_str());
    return 1;
  }
  // A dead ffmpeg, or a file at the size limit, shows as a failed write,
  // not as a signal that kills without a word.
  platform::IgnoreWriteSignals();
  return RunCapture(*parsed.options);
}

}  // namespace capture

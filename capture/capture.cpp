// The capture's passes: one run for the log, the audio and the stills, and,
// for a video, a second identical run whose frames go to ffmpeg.
#include "capture/capture.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include "capture/media_files.h"
#include "capture/output_files.h"
#include "capture/show_run.h"
#include "capture/stop_signals.h"
#include "capture/video_encoder.h"
#include "music/devices.h"
#include "music/sound_config.h"
#include "platform/core/replace_file.h"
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

bool Fail(const std::string& message) {
  std::fprintf(stderr, "vexilune-capture: %s\n", message.c_str());
  return false;
}

std::vector<NamedOutput> OutputsOf(const Options& options) {
  std::vector<NamedOutput> outputs;
  if (!options.log_path.empty()) outputs.push_back({"--log", options.log_path});
  if (!options.wav_path.empty()) outputs.push_back({"--wav", options.wav_path});
  if (options.video) outputs.push_back({"-o", options.output_path});
  return outputs;
}

bool CheckOutputs(const Options& options) {
  if (!music::FindNameIgnoringCase("sound.cfg")) {
    return Fail("no SOUND.CFG in the current directory: start the show once there to choose the sound "
                "device (the capture cannot answer the first-run setup)");
  }
  if (options.video && !kVideoBuilt) {
    return Fail(
        "this build of the capture cannot start ffmpeg, so it makes no video: add --no-video, or use the "
        "native vexilune-capture");
  }
  if (options.video && FindOnPath("ffmpeg").empty()) {
    return Fail("ffmpeg not found on PATH (install the Debian package ffmpeg, or use --no-video)");
  }
  std::string error;
  const std::vector<NamedOutput> outputs = OutputsOf(options);
  for (const NamedOutput& output : outputs) {
    if (!CheckWritable(output.path, error)) return Fail(error);
  }
  if (!CheckDistinctOutputs(outputs, error)) return Fail(error);
  if (options.stills) {
    // As mkdir makes it: the directory itself, never its parents.
    const fs::path dir(options.stills_dir);
    const fs::path parent = dir.has_parent_path() ? dir.parent_path() : fs::path(".");
    std::error_code ignored;
    if (!fs::is_directory(dir, ignored) && !fs::is_directory(parent, ignored)) {
      return Fail("cannot write stills into " + options.stills_dir + ": no directory " + parent.string());
    }
  }
  return true;
}

// The stills' directory, made now if it is not there (and then removed
// again with the stills if the capture fails).
bool MakeStillsDirectory(const Options& options, WrittenFiles& written) {
  std::error_code error;
  if (fs::create_directory(options.stills_dir, error)) written.AddDirectory(options.stills_dir);
  if (!fs::is_directory(options.stills_dir, error) || access(options.stills_dir.c_str(), W_OK) != 0) {
    return Fail("cannot write stills into " + options.stills_dir);
  }
  return true;
}

std::string StillPath(const Options& options, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%06llu.png", static_cast<unsigned long long>(frame));
  return (fs::path(options.stills_dir) / name).string();
}

// The first run: log, audio (into `audio_path` as it is made, when one is
// given) and stills. A show ended by the program's failure is false with
// the program's own lines on standard error and its status in the run.
bool RecordPass(const Options& options, uint32_t seed, const std::string& audio_path, ShowRun& run,
                WrittenFiles& written) {
  ProgressBar progress("running show");
  std::string error;
  WavFile wav;
  if (!audio_path.empty()) {
    written.AddFile(audio_path);
    if (!wav.Open(audio_path, error)) return Fail(error);
  }
  if (options.stills && !MakeStillsDirectory(options, written)) return false;
  bool stills_ok = true;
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
        const std::string still = StillPath(options, record.frame);
        written.AddFile(still);
        monitor.ScanOut(pc, platform::CursorBlinkOn(record.frame));
        stills_ok = WritePng(still, platform::FrameImage(monitor), error);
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
  if (!stills_ok) return Fail(error);
  if (!audio_path.empty() && !wav.Close(run.audio, error)) return Fail(error);
  if (!options.log_path.empty()) {
    written.AddFile(options.log_path);
    if (!WriteFrameLog(options.log_path, run.frames, error)) return Fail(error);
  }
  return true;
}

// The second run, frame by frame into ffmpeg; it must repeat the first.
bool VideoPass(const Options& options, const ShowRun& first, const std::string& audio_wav, WrittenFiles& written) {
  VideoSettings settings{options.h264, options.square, audio_wav, options.output_path};
  VideoEncoder encoder;
  std::string error;
  written.AddFile(options.output_path);
  if (!encoder.Start(settings, error)) return Fail(error);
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
  if (!frames_ok) return Fail(error);
  if (!finished) return Fail(finish_error);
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

std::string TemporaryWav() {
  return platform::CreateUniqueFile((fs::temp_directory_path() / "vexilune-capture-").string(), ".wav");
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

// Both passes; the status to exit with. Whatever it wrote is in `written`.
int Capture(const Options& options, uint32_t seed, WrittenFiles& written) {
  // The video pass takes its audio from a WAV of the first run.
  std::string audio_wav = options.wav_path;
  const bool temporary = audio_wav.empty() && options.video;
  if (temporary) {
    audio_wav = TemporaryWav();
    if (audio_wav.empty()) {
      Fail("cannot make a temporary file for the audio in " + fs::temp_directory_path().string());
      return 1;
    }
  }
  ShowRun run;
  if (!RecordPass(options, seed, audio_wav, run, written)) {
    if (temporary) std::remove(audio_wav.c_str());
    return run.exit_code != 0 ? run.exit_code : 1;
  }
  SayWhatIsHeard(run);
  if (run.stopped_by_capture) std::fprintf(stderr, "vexilune-capture: the show did not end by itself; Esc pressed\n");
  const bool video_ok = !options.video || VideoPass(options, run, audio_wav, written);
  if (temporary) std::remove(audio_wav.c_str());
  if (!video_ok) return 1;
  if (options.video) {
    std::fprintf(stderr, "vexilune-capture: %zu frames, %.2f s, written to %s\n", run.frames.size(),
                 static_cast<double>(run.frames.size()) / platform::retrace::kHz, options.output_path.c_str());
  }
  return 0;
}

}  // namespace

int RunCapture(const Options& options) {
  if (!CheckOutputs(options)) return 1;
  const uint32_t seed = options.seed ? *options.seed : SeedFromClock();
  std::fprintf(stderr, "vexilune-capture: seed %u\n", seed);
  StopSignals stop_signals;
  WrittenFiles written;
  try {
    const int status = Capture(options, seed, written);
    if (status == 0) written.Keep();
    return status;
  } catch (const CaptureError& error) {
    Fail(error.what());
  } catch (const CaptureStopped& stopped) {
    // The encoder has stopped ffmpeg on the way out; the temporary WAV
    // goes with the outputs.
    written.RemoveAll();
    Fail(stopped.what());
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

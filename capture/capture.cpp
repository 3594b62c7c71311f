// The capture's passes: one run for the log, the audio and the stills, and,
// for a video, a second identical run whose frames go to ffmpeg.
#include "capture/capture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include "capture/media_files.h"
#include "capture/show_run.h"
#include "capture/video_encoder.h"
#include "music/sound_config.h"
#include "platform/core/replace_file.h"
#include "platform/core/retrace.h"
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

// A file we are about to create: its directory must exist and take files.
bool CheckWritable(const std::string& path) {
  const fs::path file(path);
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code error;
  if (fs::is_directory(file, error)) return Fail(path + " is a directory");
  if (!fs::is_directory(dir, error)) return Fail("cannot write " + path + ": no directory " + dir.string());
  if (access(dir.string().c_str(), W_OK) != 0) return Fail("cannot write " + path + ": " + dir.string() + " is not writable");
  if (fs::exists(file, error) && access(path.c_str(), W_OK) != 0) return Fail("cannot write " + path);
  return true;
}

bool CheckOutputs(const Options& options) {
  if (!music::FindNameIgnoringCase("sound.cfg")) {
    return Fail("no SOUND.CFG in the current directory: start the show once there to choose the sound "
                "device (the capture cannot answer the first-run setup)");
  }
  if (!options.log_path.empty() && !CheckWritable(options.log_path)) return false;
  if (!options.wav_path.empty() && !CheckWritable(options.wav_path)) return false;
  if (options.video) {
    if (!kVideoBuilt) {
      return Fail("this build of the capture cannot start ffmpeg, so it makes no video: add --no-video, or use the "
                  "native vexilune-capture");
    }
    if (FindOnPath("ffmpeg").empty()) return Fail("ffmpeg not found on PATH (install the Debian package ffmpeg, or use --no-video)");
    if (!CheckWritable(options.output_path)) return false;
  }
  if (options.stills) {
    std::error_code error;
    fs::create_directories(options.stills_dir, error);
    if (!fs::is_directory(options.stills_dir) || access(options.stills_dir.c_str(), W_OK) != 0) {
      return Fail("cannot write stills into " + options.stills_dir);
    }
  }
  return true;
}

std::string StillPath(const Options& options, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%06llu.png", static_cast<unsigned long long>(frame));
  return (fs::path(options.stills_dir) / name).string();
}

// The first run: log, audio (into `audio_path` as it is made, when one is
// given) and stills.
bool RecordPass(const Options& options, uint32_t seed, const std::string& audio_path, ShowRun& run) {
  ProgressBar progress("running show");
  std::string error;
  WavFile wav;
  if (!audio_path.empty() && !wav.Open(audio_path, error)) return Fail(error);
  bool stills_ok = true;
  platform::Monitor monitor;
  run = RunShow(
      seed,
      [&](const platform::HeadlessPc& pc, const FrameRecord& record) {
        progress.Show((record.position * 64 + record.row) / kSongRows);
        if (!options.stills || !stills_ok || record.frame < options.stills_first ||
            record.frame > options.stills_last) {
          return;
        }
        monitor.ScanOut(pc, platform::CursorBlinkOn(record.frame));
        stills_ok = WritePng(StillPath(options, record.frame), platform::FrameImage(monitor), error);
      },
      [&](std::span<const uint8_t> samples, const AudioTrack& format) { wav.Append(samples, format.bits); });
  progress.Done();
  if (!stills_ok) return Fail(error);
  if (!audio_path.empty() && !wav.Close(run.audio, error)) return Fail(error);
  if (!options.log_path.empty() && !WriteFrameLog(options.log_path, run.frames, error)) return Fail(error);
  return true;
}

// The second run, frame by frame into ffmpeg; it must repeat the first.
bool VideoPass(const Options& options, const ShowRun& first, const std::string& audio_wav) {
  VideoSettings settings{options.h264, options.square, audio_wav, options.output_path};
  VideoEncoder encoder;
  std::string error;
  if (!encoder.Start(settings, error)) return Fail(error);
  ProgressBar progress("encoding video");
  bool frames_ok = true;
  platform::Monitor monitor;
  const double total = static_cast<double>(first.frames.size());
  const ShowRun again = RunShow(
      first.seed,
      [&](const platform::HeadlessPc& pc, const FrameRecord& record) {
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

}  // namespace

int RunCapture(const Options& options) {
  if (!CheckOutputs(options)) return 1;
  const uint32_t seed = options.seed ? *options.seed : SeedFromClock();
  std::fprintf(stderr, "vexilune-capture: seed %u\n", seed);
  // The video pass takes its audio from a WAV of the first run.
  std::string audio_wav = options.wav_path;
  const bool temporary = audio_wav.empty() && options.video;
  if (temporary) {
    audio_wav = TemporaryWav();
    if (audio_wav.empty()) return Fail("cannot make a temporary file for the audio"), 1;
  }
  ShowRun run;
  try {
    const bool recorded = RecordPass(options, seed, audio_wav, run);
    if (recorded && !run.music_heard) {
      std::fprintf(stderr, "vexilune-capture: SOUND.CFG selects No Sound; the audio is silent\n");
    }
    if (recorded && run.stopped_by_capture) {
      std::fprintf(stderr, "vexilune-capture: the show did not end by itself; Esc pressed\n");
    }
    const bool ok = recorded && (!options.video || VideoPass(options, run, audio_wav));
    if (temporary) std::remove(audio_wav.c_str());
    if (!ok) return 1;
    if (!options.video) return 0;
  } catch (const CaptureError& error) {
    if (temporary) std::remove(audio_wav.c_str());
    return Fail(error.what()), 1;
  }
  std::fprintf(stderr, "vexilune-capture: %zu frames, %.2f s, written to %s\n", run.frames.size(),
               static_cast<double>(run.frames.size()) / platform::retrace::kHz, options.output_path.c_str());
  return 0;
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
#ifdef SIGPIPE
  // A dead ffmpeg shows as a failed write, not as a signal.
  signal(SIGPIPE, SIG_IGN);
#endif
  return RunCapture(*parsed.options);
}

}  // namespace capture

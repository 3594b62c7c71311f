// Runs the show on the headless PC with a Space press at the title screen,
// records every scan-out and places the rendered music on the frames.
#include "capture/show_run.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "demo/program.h"
#include "platform/core/music_host.h"
#include "platform/core/retrace.h"
#include "platform/player/headless_music.h"

namespace capture {
namespace {

uint32_t Crc32(const uint8_t* bytes, std::size_t count) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(count)));
}

// What the music host handed out, in order from output frame 0.
struct MusicCapture {
  std::vector<uint8_t> bytes;
  platform::OutputInfo format;
  bool have_format = false;
  std::optional<uint64_t> origin_us;
};

AudioTrack TrackFormat(const MusicCapture& music) {
  AudioTrack track;
  if (!music.have_format) return track;
  track.rate_hz = music.format.rate_hz;
  track.channels = music.format.stereo ? 2 : 1;
  track.bits = music.format.sixteen_bit ? 16 : 8;
  return track;
}

// The picture scanned out at retrace r is what the screen showed during the
// refresh that began at retrace r - 1 (what the program writes after a
// retrace shows in the refresh that follows it), so that frame carries the
// audio of [retrace r - 1, retrace r): with one frame per retrace the track
// plays at exactly the video's rate.
void LayOutAudio(const MusicCapture& music, ShowRun& run) {
  run.audio = TrackFormat(music);
  const uint32_t rate = run.audio.rate_hz;
  const uint32_t frame_bytes = run.audio.BytesPerFrame();
  const uint64_t music_frames = music.bytes.size() / frame_bytes;
  // Output frame f of the music is heard at origin + f / rate.
  const int64_t offset =
      music.origin_us ? static_cast<int64_t>((*music.origin_us * rate + 500'000) / 1'000'000) : 0;
  run.frame_samples.clear();
  run.audio.bytes.clear();
  for (const FrameRecord& record : run.frames) {
    run.frame_samples.push_back(run.audio.Frames());
    const uint64_t shown_from = record.retrace > 0 ? record.retrace - 1 : 0;
    const int64_t begin = static_cast<int64_t>(platform::retrace::StartFrame(shown_from, rate)) - offset;
    const int64_t end = static_cast<int64_t>(platform::retrace::StartFrame(shown_from + 1, rate)) - offset;
    const int64_t total = end - begin;
    const int64_t before = std::clamp<int64_t>(-begin, 0, total);
    const int64_t heard_begin = std::clamp<int64_t>(begin, 0, static_cast<int64_t>(music_frames));
    const int64_t heard_end = std::clamp<int64_t>(end, 0, static_cast<int64_t>(music_frames));
    const int64_t after = total - before - (heard_end - heard_begin);
    auto& out = run.audio.bytes;
    out.insert(out.end(), static_cast<std::size_t>(before) * frame_bytes, 0);
    out.insert(out.end(), music.bytes.begin() + heard_begin * frame_bytes, music.bytes.begin() + heard_end * frame_bytes);
    out.insert(out.end(), static_cast<std::size_t>(after) * frame_bytes, 0);
  }
  run.frame_samples.push_back(run.audio.Frames());
}

}  // namespace

uint32_t DisplayCrc32(const platform::Pc& pc) {
  if (pc.Mode() == platform::VideoMode::Graphics) return Crc32(pc.DisplayMemory().data(), platform::kScreenBytes);
  std::array<uint8_t, platform::kTextColumns * platform::kTextRows * 2> cells{};
  std::size_t i = 0;
  for (const platform::TextCell& cell : pc.Text().AllCells()) {
    cells[i++] = cell.character;
    cells[i++] = cell.attribute;
  }
  return Crc32(cells.data(), cells.size());
}

uint32_t PaletteCrc32(const platform::Pc& pc) {
  std::array<uint8_t, platform::kPaletteEntries * 3> bytes{};
  std::size_t i = 0;
  for (const platform::Rgb6& entry : pc.Palette()) {
    bytes[i++] = entry.red;
    bytes[i++] = entry.green;
    bytes[i++] = entry.blue;
  }
  return Crc32(bytes.data(), bytes.size());
}

uint32_t WhitePaletteCrc32() {
  std::array<uint8_t, platform::kPaletteEntries * 3> bytes;
  bytes.fill(63);
  return Crc32(bytes.data(), bytes.size());
}

ShowRun RunShow(uint32_t seed, const FrameCallback& on_frame) {
  ShowRun run;
  run.seed = seed;
  MusicCapture music;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, seed};
  pc.Music().SetAudioSink([&music](std::span<const uint8_t> bytes, const platform::OutputInfo& format) {
    music.format = format;
    music.have_format = true;
    music.bytes.insert(music.bytes.end(), bytes.begin(), bytes.end());
  });
  pc.SetScanOutObserver([&](platform::HeadlessPc& scanned, uint64_t frame) {
    const platform::PlayStatus status = scanned.Music().Status();
    if (!music.origin_us) music.origin_us = scanned.Music().StreamOriginMicros();
    FrameRecord record;
    record.frame = frame;
    record.time_ns = scanned.ClockNanos();
    record.retrace = platform::retrace::Nearest(record.time_ns);
    record.position = status.position;
    record.row = status.row;
    record.mode = scanned.Mode();
    record.display_crc32 = DisplayCrc32(scanned);
    record.palette_crc32 = PaletteCrc32(scanned);
    run.frames.push_back(record);
    if (on_frame) on_frame(scanned, record);
    if (record.time_ns > kGiveUpAfterNs && !run.stopped_by_capture) {
      run.stopped_by_capture = true;
      scanned.InjectQuit();
    }
  });
  // Room after the give-up time for the Esc to end the show in order.
  pc.SetVirtualTimeLimit(kGiveUpAfterNs / 1'000'000'000 + 60);
  pc.ScheduleKeyStroke(kSpaceAtUs, platform::TypedKey{' ', platform::scan::Space});
  try {
    demo::Program program(pc);
    run.exit_code = demo::RunProgram(program);
  } catch (const platform::KeyScriptExhausted&) {
    throw CaptureError("the program waits for a key at frame " + std::to_string(pc.FramesScannedOut()) +
                       " (the first-run sound setup needs SOUND.CFG in the current directory)");
  } catch (const platform::VirtualTimeLimitReached&) {
    throw CaptureError("the show did not end, not even after Esc");
  }
  pc.Delay(kTailDelayMs);
  run.music_heard = music.have_format;
  LayOutAudio(music, run);
  return run;
}

}  // namespace capture

// Runs the show on the headless PC with a Space press at the title screen,
// records every scan-out and places the rendered music on the frames.
#include "capture/show_run.h"

#include <array>
#include <optional>
#include <utility>

#include "capture/audio_layout.h"
#include "capture/crc32.h"
#include "demo/program.h"
#include "music/sound_config.h"
#include "platform/core/music_host.h"
#include "platform/core/retrace.h"
#include "platform/player/headless_music.h"

namespace capture {

namespace {

// Plays the program to its end on a virtual machine while callbacks fill one ShowRun. The music
// sink feeds AudioLayout, which hands laid-out samples back to be checksummed and then stored or
// passed on. The scan-out observer checksums the screen and palette, appends a FrameRecord and
// tells the layout which retrace the frame belongs to. Once the program returns, RunShow lets the
// last screen stand, finishes the layout and collects its format and frame offsets.
std::string CardModelName(const music::SoundKitState& sound) {
  if (sound.current_device < 0 || sound.current_device >= music::kDeviceCount) return {};
  const music::SoundDevice& device = music::kSoundDevices[sound.current_device];
  const int card_type = sound.devices[sound.current_device].card_type;
  // Card types count from 1: with three names, type 3 takes index 2, while 0 or 4 falls back to
  // the first name.
  return std::string(device.card_names[card_type >= 1 && card_type <= device.card_count ? card_type - 1 : 0]);
}

}  // namespace

uint32_t DisplayCrc32(const platform::Pc& pc) {
  if (pc.Mode() == platform::VideoMode::Graphics) return Crc32(0, pc.DisplayMemory());
  std::array<uint8_t, platform::kTextColumns * platform::kTextRows * 2> cells{};
  std::size_t i = 0;
  for (const platform::TextCell& cell : pc.Text().AllCells()) {
    cells[i++] = cell.character;
    cells[i++] = cell.attribute;
  }
  return Crc32(0, cells);
}

uint32_t PaletteCrc32(const platform::Pc& pc) {
  std::array<uint8_t, platform::kPaletteEntries * 3> bytes{};
  std::size_t i = 0;
  for (const platform::Rgb6& entry : pc.Palette()) {
    bytes[i++] = entry.red;
    bytes[i++] = entry.green;
    bytes[i++] = entry.blue;
  }
  return Crc32(0, bytes);
}

uint32_t WhitePaletteCrc32() {
  std::array<uint8_t, platform::kPaletteEntries * 3> bytes;
  // 63 is the highest 6-bit component, so this equals PaletteCrc32 of a palette whose entries are
  // all full white.
  bytes.fill(63);
  return Crc32(0, bytes);
}

ShowRun RunShow(uint32_t seed, const FrameCallback& on_frame, const AudioOutput& audio_output) {
  ShowRun run;
  run.seed = seed;
  // Declared before `pc`, so it is destroyed after the machine whose callbacks refer to it.
  AudioLayout audio([&](std::span<const uint8_t> samples, const AudioTrack& format) {
    // Passing the previous value back in chains the pieces into one CRC, the same whether the
    // samples are stored or handed out.
    run.audio_crc32 = Crc32(run.audio_crc32, samples);
    if (audio_output) {
      audio_output(samples, format);
    } else {
      run.audio.bytes.insert(run.audio.bytes.end(), samples.begin(), samples.end());
    }
  });
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, seed};
  pc.Music().SetAudioSink([&](std::span<const uint8_t> bytes, const platform::OutputInfo& format) {
    run.music_heard = true;
    audio.AddMusic(bytes, format);
  });
  pc.SetScanOutObserver([&](platform::HeadlessPc& scanned, uint64_t frame) {
    const platform::PlayStatus status = scanned.Music().Status();
    // The origin is empty until the stream has one; it is passed on before AddFrame sees this
    // frame.
    if (const std::optional<uint64_t> origin = scanned.Music().StreamOriginMicros()) audio.SetOrigin(*origin);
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
    audio.AddFrame(record.retrace);
    if (on_frame) on_frame(scanned, record);
    // The flag lets Esc be sent once only; frames after it are still recorded until the program
    // ends.
    if (record.time_ns > kGiveUpAfterNs && !run.stopped_by_capture) {
      run.stopped_by_capture = true;
      scanned.InjectQuit();
    }
  });
  // Room after the give-up time for the Esc to end the show in order.
  pc.SetVirtualTimeLimit(kGiveUpAfterNs / 1'000'000'000 + 60);
  // Scheduled before the program starts, since RunProgram returns only at the show's end. It is
  // the one key scripted, so a further wait for a key ends in KeyScriptExhausted below.
  pc.ScheduleKeyStroke(kSpaceAtUs, platform::TypedKey{' ', platform::scan::Space});
  try {
    demo::Program program(pc);
    run.exit_code = demo::RunProgram(program);
    run.text_lines = pc.TextLinesUtf8();
    run.sound_device = CardModelName(program.sound);
  } catch (const platform::KeyScriptExhausted&) {
    const std::string waits = "the program waits for a key at frame " + std::to_string(pc.FramesScannedOut());
    if (music::FindNameIgnoringCase("sound.cfg")) {
      throw CaptureError(waits +
                         ": it shows the first-run sound setup, so it could not read SOUND.CFG (it must be a "
                         "readable plain file)");
    }
    throw CaptureError(waits + " (the first-run sound setup needs SOUND.CFG in the current directory)");
  } catch (const platform::VirtualTimeLimitReached&) {
    throw CaptureError("the show did not end, not even after Esc");
  }
  // The observer is still installed, so frames scanned out during this delay join the run too.
  pc.Delay(kTailDelayMs);
  audio.Finish();
  // Assigning Format() replaces the whole track, bytes included, so the collected samples are set
  // aside and put back. This follows Finish, so that samples it still delivers are kept.
  std::vector<uint8_t> samples = std::move(run.audio.bytes);
  run.audio = audio.Format();
  run.audio.bytes = std::move(samples);
  run.frame_samples = audio.FrameSamples();
  return run;
}

}  // namespace capture

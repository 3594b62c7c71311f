// One run of the whole show on the headless PC: what every scanned-out frame
// showed and the audio heard, laid out sample-exact against the frames.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/headless_pc.h"

namespace capture {

struct CaptureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FrameRecord {
  uint64_t frame = 0;
  uint64_t time_ns = 0;    // virtual time of the retrace that scanned it out
  uint64_t retrace = 0;    // that retrace's number since power-on
  uint16_t position = 0;   // song position and row as heard at that moment
  uint16_t row = 0;
  platform::VideoMode mode = platform::VideoMode::Text;
  uint32_t display_crc32 = 0;  // graphics: the 64000 bytes; text: the 4000 cell bytes
  uint32_t palette_crc32 = 0;  // the 768 6-bit components of entries 0..255
};

// Signed samples, interleaved; 8-bit samples are signed too.
struct AudioTrack {
  uint32_t rate_hz = 44100;
  uint16_t channels = 2;
  uint16_t bits = 16;
  std::vector<uint8_t> bytes;
  uint32_t BytesPerFrame() const { return channels * (bits / 8u); }
  uint64_t Frames() const { return bytes.size() / BytesPerFrame(); }
};

struct ShowRun {
  std::vector<FrameRecord> frames;
  // frame_samples[k] is the first audio frame of video frame k in `audio`;
  // one more entry marks the end of the last frame.
  std::vector<uint64_t> frame_samples;
  AudioTrack audio;         // the samples are here unless they were handed to an output
  uint32_t audio_crc32 = 0;  // of the whole track's samples
  int exit_code = 0;         // the program's own
  std::vector<std::string> text_lines;  // what its text screen showed at the end
  std::string sound_device;             // the card model the music started on; empty if it never did
  bool music_heard = false;      // false when the sound device was "No Sound"
  bool stopped_by_capture = false;
  uint32_t seed = 0;
};

// The time a show may take before the capture presses Esc for it.
inline constexpr uint64_t kGiveUpAfterNs = 600ull * 1'000'000'000ull;
// When the capture presses Space at the title screen.
inline constexpr uint64_t kSpaceAtUs = 600'000;
// How long the goodbye screen stays after the program has ended.
inline constexpr uint32_t kTailDelayMs = 1000;

using FrameCallback = std::function<void(const platform::HeadlessPc& pc, const FrameRecord& record)>;

// Receives the track's samples in order while the show runs, with the
// track's format (its bytes empty).
using AudioOutput = std::function<void(std::span<const uint8_t> samples, const AudioTrack& format)>;

// Runs the program in the current directory. With an audio output the
// samples go there as they are made instead of into the run. Throws
// CaptureError when the program waits for a key the capture does not send
// (the first-run setup).
ShowRun RunShow(uint32_t seed, const FrameCallback& on_frame, const AudioOutput& audio_output = {});

uint32_t DisplayCrc32(const platform::Pc& pc);
uint32_t PaletteCrc32(const platform::Pc& pc);
uint32_t WhitePaletteCrc32();

}  // namespace capture

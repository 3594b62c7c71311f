// The sound output and module player behind the sound kit: libxmp renders
// the module, a backend carries the samples (an SDL audio device, a timer
// with no output, or the headless virtual clock) and reports what is heard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/core/retrace.h"

namespace platform {

class Pc;

// The player's mixing range; rates outside it are clamped by the caller.
inline constexpr uint32_t kMinMixingRateHz = 4000;
inline constexpr uint32_t kMaxMixingRateHz = 49170;
// Frames per audio device buffer (the device callback's size): 20 ms, a
// whole number of milliseconds at the usual rates, since SDL's dummy and
// disk drivers pace their buffers in whole milliseconds.
inline constexpr uint32_t kMaxDeviceBufferFrames = 1024;

// A picture composed now is on the screen from the next retrace, one
// refresh later, so the status is taken that far ahead: the frame that first
// shows a row then comes within one refresh of the row becoming audible,
// instead of one to two refreshes after it.
inline constexpr uint64_t kPictureLeadUs = retrace::kRefreshUs;
inline constexpr uint32_t DeviceBufferFrames(uint32_t rate_hz) {
  const uint32_t frames = rate_hz / 50;
  return frames < 64 ? 64 : frames > kMaxDeviceBufferFrames ? kMaxDeviceBufferFrames : frames;
}

struct OutputRequest {
  uint32_t rate_hz = 44100;
  bool stereo = true;
  bool sixteen_bit = true;
  // No output device: the module advances on a timer at its own pace.
  bool silent = false;
};

struct OutputInfo {
  uint32_t rate_hz = 0;
  bool stereo = true;
  bool sixteen_bit = true;
  uint32_t buffer_frames = 0;
  // Frames between a sample leaving the callback and reaching the speaker.
  uint32_t latency_frames = 0;
  uint32_t BytesPerFrame() const { return (stereo ? 2u : 1u) * (sixteen_bit ? 2u : 1u); }
};

// The player's place in the song as heard at this moment; every field comes
// from one player tick.
struct PlayStatus {
  uint16_t position = 0;
  uint16_t pattern = 0;
  uint16_t row = 0;
  uint16_t speed = 6;
  uint16_t tempo = 125;
  uint16_t loop_count = 0;    // returns to an earlier position, modulo 256
  uint32_t rows_started = 0;  // rows begun so far, for "a row began since"
  bool operator==(const PlayStatus&) const = default;
};

// Receives every block of audio as it is rendered (signed samples in the
// output format, interleaved), for a capture of the show.
using AudioSink = std::function<void(std::span<const uint8_t> bytes, const OutputInfo& format)>;

// The calls come in the kit's order: OpenOutput, LoadModule, Play, then
// Status at will, Stop, ReleaseModule, CloseOutput. Every method is called
// from the program's thread only; a host whose output renders on a thread
// of its own (an audio device's) keeps that thread to itself, and says how
// (see platform/player/stream_host.h).
class MusicHost {
 public:
  virtual ~MusicHost() = default;
  // Whether a real audio device can be opened now.
  virtual bool OutputAvailable() = 0;
  // Opens the output (paused); the device may change the rate, `info` says
  // what was obtained. False (with a reason) when no device can be opened.
  virtual bool OpenOutput(const OutputRequest& request, OutputInfo& info, std::string& error) = 0;
  // Hands the module's bytes to the player; false (with a reason) when the
  // player cannot read them.
  virtual bool LoadModule(std::span<const uint8_t> bytes, std::string& error) = 0;
  // Starts the loaded module at `position`, row 0, on the open output.
  virtual bool Play(uint16_t position) = 0;
  virtual PlayStatus Status() = 0;
  virtual void Stop() = 0;
  virtual void ReleaseModule() = 0;
  virtual void CloseOutput() = 0;
  // The audio device went away: the music goes on silently on the timer.
  virtual void OutputLost() {}
  virtual void SetAudioSink(AudioSink sink) { (void)sink; }
  // The clock reading at which frame 0 of the output stream is heard, once
  // the module plays on the clock; a capture places its audio with it.
  virtual std::optional<uint64_t> StreamOriginMicros() const { return std::nullopt; }
};

// Makes a backend's music host, which reads the time from `clock`.
using MusicHostFactory = std::function<std::unique_ptr<MusicHost>(const Pc& clock)>;

}  // namespace platform

// The sound output and module player behind the sound kit: libxmp renders
// the module, a backend carries the samples (an SDL audio device, a timer
// with no output, or the headless virtual clock) and reports what is heard.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

class Pc;

struct OutputRequest {
  uint32_t rate_hz = 44100;
  bool stereo = true;
  bool sixteen_bit = true;
};

struct OutputInfo {
  uint32_t rate_hz = 0;
  bool stereo = true;
  bool sixteen_bit = true;
  uint32_t buffer_frames = 0;
};

// The player's place in the song as heard at this moment; every field comes
// from one player tick.
struct PlayStatus {
  uint16_t position = 0;
  uint16_t pattern = 0;
  uint16_t row = 0;
  uint16_t speed = 6;
  uint16_t tempo = 125;
  uint16_t loop_count = 0;
  uint32_t rows_started = 0;  // rows begun so far, for "a row began since"
};

class MusicHost {
 public:
  virtual ~MusicHost() = default;
  // Whether a real audio device can be opened now.
  virtual bool OutputAvailable() = 0;
  // Hands the module's bytes to the player; false (with a reason) when the
  // player cannot read them.
  virtual bool LoadModule(std::span<const uint8_t> bytes, std::string& error) = 0;
  // Starts the module at position 0, row 0. silent: no output device, the
  // module advances on a timer at its own pace.
  virtual bool Start(const OutputRequest& request, bool silent, OutputInfo& info) = 0;
  virtual PlayStatus Status() = 0;
  virtual void Stop() = 0;
  virtual void ReleaseModule() = 0;
};

std::unique_ptr<MusicHost> MakeHeadlessMusicHost(const Pc& clock);
std::unique_ptr<MusicHost> MakeSdlMusicHost(const Pc& clock);

}  // namespace platform

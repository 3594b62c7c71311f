// The headless music host: the module is rendered in step with the virtual
// clock, so what is heard at a virtual time is the same on every run.
#include <algorithm>

#include "platform/core/pc.h"
#include "platform/player/headless_music.h"
#include "platform/player/music_timer.h"
#include "platform/player/xmp_player.h"

namespace platform {
namespace {

class HeadlessMusicHost final : public MusicHost {
 public:
  explicit HeadlessMusicHost(const Pc& clock) : clock_(clock) {}

  // The virtual PC's sound output goes to memory, so it is always there.
  bool OutputAvailable() override { return true; }

  bool OpenOutput(const OutputRequest& request, OutputInfo& info, std::string&) override {
    format_ = OutputInfo{};
    format_.rate_hz = std::clamp(request.rate_hz, kMinMixingRateHz, kMaxMixingRateHz);
    format_.stereo = request.stereo;
    format_.sixteen_bit = request.sixteen_bit;
    format_.buffer_frames = DeviceBufferFrames(format_.rate_hz);
    silent_ = request.silent;
    open_ = true;
    info = format_;
    return true;
  }

  bool LoadModule(std::span<const uint8_t> bytes, std::string& error) override {
    return player_.Load(bytes, error);
  }

  bool Play(uint16_t position) override {
    if (!open_ || !player_.Start(format_, position, 0)) return false;
    StartClock(playback_, clock_.ClockMicros(), 0);
    return true;
  }

  PlayStatus Status() override {
    if (!player_.Started()) return PlayStatus{};
    const uint64_t seen = CatchUp(playback_, player_, format_, clock_.ClockMicros() + kPictureLeadUs,
                                  silent_ ? AudioSink{} : sink_);
    return player_.StatusAt(seen);
  }

  void Stop() override {
    player_.End();
    playback_.running = false;
  }
  void ReleaseModule() override { player_.Release(); }
  void CloseOutput() override { open_ = false; }
  void SetAudioSink(AudioSink sink) override { sink_ = std::move(sink); }
  std::optional<uint64_t> StreamOriginMicros() const override {
    if (!player_.Started()) return std::nullopt;
    return playback_.origin_us;
  }

 private:
  const Pc& clock_;
  OutputInfo format_;
  bool silent_ = false;
  bool open_ = false;
  XmpPlayer player_;
  ClockedPlayback playback_;
  AudioSink sink_;
};

}  // namespace

std::unique_ptr<MusicHost> MakeHeadlessMusicHost(const Pc& clock) { return std::make_unique<HeadlessMusicHost>(clock); }

}  // namespace platform

// The web music host. The player renders in the program, ahead of what is
// heard, and its blocks are posted to the page's audio output (an
// AudioWorklet, or a ScriptProcessor where worklets are missing). What is
// heard is the output's own position, reported from the audio side, carried
// forward on the output's clock. Without an output ("No Sound", or after the
// output stopped) the module plays on the timer instead.
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/pc.h"
#include "platform/player/music_timer.h"
#include "platform/player/xmp_player.h"
#include "platform/web/web_bridge.h"

namespace platform::web {
namespace {

// How far the rendering runs ahead of what is heard: enough to ride out a
// busy page for a while, and all of it in the player's tick ring. Below the
// low mark the stream is topped up to the high one, so that it goes to the
// output in a few large blocks a second rather than one per frame.
constexpr double kAheadLowSeconds = 0.25;
constexpr double kAheadHighSeconds = 0.35;
// How long the page may take to start its audio after the key press.
constexpr uint32_t kStartTimeoutMs = 3000;

class WebMusicHost final : public MusicHost {
 public:
  explicit WebMusicHost(const Pc& clock) : clock_(clock) {}
  ~WebMusicHost() override {
    Stop();
    ReleaseModule();
    CloseOutput();
  }

  bool OutputAvailable() override { return vex_audio_available() != 0; }

  bool OpenOutput(const OutputRequest& request, OutputInfo& info, std::string& error) override {
    CloseOutput();
    format_ = OutputInfo{};
    format_.rate_hz = std::clamp(request.rate_hz, kMinMixingRateHz, kMaxMixingRateHz);
    format_.stereo = request.stereo;
    format_.sixteen_bit = request.sixteen_bit;
    if (request.silent) {
      vex_audio_rest();
    } else if (!OpenPageOutput(error)) {
      return false;
    }
    format_.buffer_frames = DeviceBufferFrames(format_.rate_hz);
    info = format_;
    return true;
  }

  bool LoadModule(std::span<const uint8_t> bytes, std::string& error) override { return player_.Load(bytes, error); }

  bool Play(uint16_t position) override {
    if (!output_open_) {
      if (!player_.Start(format_, position, 0)) return false;
      StartClock(timer_, clock_.ClockMicros(), 0);
      return true;
    }
    if (!player_.Start(format_, position, frames_out_)) return false;
    playing_ = true;
    Pump();
    return true;
  }

  PlayStatus Status() override {
    if (!player_.Started()) return PlayStatus{};
    if (output_open_ && vex_audio_state() < 0) OutputLost();
    if (!output_open_) {
      return player_.StatusAt(CatchUp(timer_, player_, format_, clock_.ClockMicros() + kPictureLeadUs, {}));
    }
    Pump();
    const uint64_t lead_frames = kPictureLeadUs * format_.rate_hz / 1'000'000;
    return player_.StatusAt(HeardFrame() + lead_frames);
  }

  void Stop() override {
    if (output_open_) vex_audio_clear();
    playing_ = false;
    player_.End();
    timer_.running = false;
  }

  void ReleaseModule() override { player_.Release(); }

  void CloseOutput() override {
    if (output_open_) vex_audio_close();
    output_open_ = false;
    playing_ = false;
  }

  // From here on the module plays on the timer, from what was heard last.
  void OutputLost() override {
    if (!output_open_) return;
    const uint64_t heard = HeardFrame();
    CloseOutput();
    if (player_.Started()) StartClock(timer_, clock_.ClockMicros(), heard);
  }

  // Tops the stream up when it holds less than the low mark beyond what is
  // heard. The page calls this whenever the output reports, so the music
  // keeps coming while the program waits.
  void Pump() {
    if (!output_open_ || !playing_) return;
    const uint64_t heard = HeardFrame();
    if (frames_out_ >= heard + static_cast<uint64_t>(kAheadLowSeconds * format_.rate_hz)) return;
    const uint64_t target = heard + static_cast<uint64_t>(kAheadHighSeconds * format_.rate_hz);
    const auto frames = static_cast<uint32_t>(target - frames_out_);
    block_.resize(std::size_t{frames} * format_.BytesPerFrame());
    player_.Render(block_.data(), frames);
    WriteBlock(frames);
    frames_out_ += frames;
  }

 private:
  bool OpenPageOutput(std::string& error) {
    if (vex_audio_open(this) == 0) {
      error = "this browser has no Web Audio";
      return false;
    }
    // The output starts asynchronously (the worklet's script loads); the
    // program waits for it here, as for a sound card's reset.
    for (uint32_t waited_ms = 0; vex_audio_state() == 0 && waited_ms < kStartTimeoutMs; waited_ms += 10) {
      emscripten_sleep(10);
    }
    if (vex_audio_state() != 1) {
      vex_audio_close();
      error = "the browser did not start the audio output";
      return false;
    }
    // The output plays at its own rate, as an SDL device may choose one;
    // the player mixes at that rate when it can.
    const double rate = vex_audio_rate();
    if (rate >= kMinMixingRateHz && rate <= kMaxMixingRateHz) format_.rate_hz = static_cast<uint32_t>(rate);
    output_open_ = true;
    playing_ = false;
    frames_out_ = 0;
    return true;
  }

  // The stream frame heard now: the output's last report carried forward by
  // the time its clock has run since, no further than what it held then,
  // less what is still on its way to the speaker.
  uint64_t HeardFrame() const {
    double position[4] = {};
    vex_audio_position(position);
    const double run = std::clamp((position[3] - position[1]) * format_.rate_hz, -position[0], position[2]);
    const double heard = position[0] + run - vex_audio_latency_s() * format_.rate_hz;
    return heard > 0 ? static_cast<uint64_t>(heard) : 0;
  }

  // The player's signed samples as the output's stereo floats.
  void WriteBlock(uint32_t frames) {
    samples_.resize(std::size_t{frames} * 2);
    const int channels = format_.stereo ? 2 : 1;
    for (uint32_t f = 0; f < frames; ++f) {
      for (int c = 0; c < 2; ++c) {
        const std::size_t i = std::size_t{f} * channels + (channels == 2 ? c : 0);
        float value = 0;
        if (format_.sixteen_bit) {
          int16_t sample = 0;
          std::memcpy(&sample, block_.data() + i * 2, 2);
          value = sample / 32768.0f;
        } else {
          value = static_cast<int8_t>(block_[i]) / 128.0f;
        }
        samples_[std::size_t{f} * 2 + c] = value;
      }
    }
    vex_audio_write(samples_.data(), static_cast<int>(frames));
  }

  const Pc& clock_;
  OutputInfo format_;
  bool output_open_ = false;
  bool playing_ = false;
  uint64_t frames_out_ = 0;  // stream frames handed to the output
  std::vector<uint8_t> block_;
  std::vector<float> samples_;
  XmpPlayer player_;
  ClockedPlayback timer_;
};

}  // namespace

std::unique_ptr<MusicHost> MakeWebMusicHost(const Pc& clock) { return std::make_unique<WebMusicHost>(clock); }

}  // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void vex_audio_pump(void* host) {
  static_cast<platform::web::WebMusicHost*>(host)->Pump();
}

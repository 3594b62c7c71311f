// The web audio output. The stream is rendered in the program, ahead of what
// is heard, and its blocks are posted to the page's audio output (an
// AudioWorklet, or a ScriptProcessor where worklets are missing). What is
// heard is the output's own position, reported from the audio side, carried
// forward on the output's clock. Everything above the output is the stream
// host's.
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/player/stream_host.h"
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

// One thread: the page runs the program, its callbacks and the pumps.
class WebAudioStream final : public AudioStream {
 public:
  ~WebAudioStream() override { Close(); }

  bool CanOpen() override { return vex_audio_available() != 0; }

  bool Open(const OutputRequest& request, StreamSource& source, OutputInfo& info, std::string& error) override {
    Close();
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
    info.rate_hz = request.rate_hz;
    if (rate >= kMinMixingRateHz && rate <= kMaxMixingRateHz) info.rate_hz = static_cast<uint32_t>(rate);
    format_ = info;
    source_ = &source;
    frames_out_ = 0;
    heard_ = 0;
    return true;
  }

  HeardPosition Played() override {
    const bool lost = source_ == nullptr || vex_audio_state() < 0;
    HeardPosition heard = HeardNow();
    if (!lost) TopUp(heard.frame);
    heard.lost = lost;
    return heard;
  }

  void Discard() override {
    if (source_ != nullptr) vex_audio_clear();
  }

  // With nothing open ("No Sound") the page lets its audio context rest,
  // as it does after a close.
  void Close() override {
    if (source_ != nullptr) {
      vex_audio_close();
    } else {
      vex_audio_rest();
    }
    source_ = nullptr;
  }

  // The page calls this whenever the output reports, so the music keeps
  // coming while the program waits.
  void Pump() {
    if (source_ != nullptr) TopUp(HeardNow().frame);
  }

 private:
  // Tops the stream up when it holds less than the low mark beyond the
  // frame heard.
  void TopUp(uint64_t heard) {
    if (!source_->Playing()) return;
    if (frames_out_ >= heard + static_cast<uint64_t>(kAheadLowSeconds * format_.rate_hz)) return;
    const uint64_t target = heard + static_cast<uint64_t>(kAheadHighSeconds * format_.rate_hz);
    const auto frames = static_cast<uint32_t>(target - frames_out_);
    block_.resize(std::size_t{frames} * format_.BytesPerFrame());
    source_->Fill(block_.data(), frames);
    WriteBlock(frames);
    frames_out_ += frames;
  }

  // The stream frame heard now, on the output's clock: its last report
  // carried forward by the time its clock has run since, no further than
  // what it held then, less what is still on its way to the speaker. Never
  // behind a frame said before: the page's clock is carried forward between
  // the output's timestamps, and a new one, or a new latency, may land a
  // little short of where that got to.
  HeardPosition HeardNow() {
    double position[4] = {};
    vex_audio_position(position);
    const double run = std::clamp((position[3] - position[1]) * format_.rate_hz, -position[0], position[2]);
    const double heard = position[0] + run - vex_audio_latency_s() * format_.rate_hz;
    heard_ = std::max(heard_, heard > 0 ? static_cast<uint64_t>(heard) : 0);
    return HeardPosition{heard_, position[3] > 0 ? static_cast<uint64_t>(position[3] * 1e6) : 0, false};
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

  OutputInfo format_;
  StreamSource* source_ = nullptr;  // while open
  uint64_t frames_out_ = 0;         // stream frames handed to the output
  uint64_t heard_ = 0;              // the latest frame said to be heard
  std::vector<uint8_t> block_;
  std::vector<float> samples_;
};

}  // namespace

std::unique_ptr<MusicHost> MakeWebMusicHost(const Pc& clock) {
  return MakeStreamMusicHost(clock, std::make_unique<WebAudioStream>());
}

}  // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void vex_audio_pump(void* stream) {
  static_cast<platform::web::WebAudioStream*>(stream)->Pump();
}

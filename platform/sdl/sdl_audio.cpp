// The SDL music host: the default audio device pulls the module from the
// player in its callback; what is heard is the device's playback position.
// Without a device ("No Sound", or after the device went away) the module
// plays on the timer instead.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/core/pc.h"
#include "platform/player/music_timer.h"
#include "platform/player/xmp_player.h"
#include "platform/sdl/sdl_audio.h"

namespace platform {
namespace {

uint64_t SteadyMicros() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The device's mark at its last callback, written by the audio thread and
// read by the main thread.
class DeviceClock {
 public:
  void Set(const DeviceMark& mark) {
    const uint32_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    // Release stores and acquire loads of the fields, rather than fences, keep
    // the odd sequence ahead of them and the second read of it behind them.
    frames_before_.store(mark.frames_before, std::memory_order_release);
    frames_handed_.store(mark.frames_handed, std::memory_order_release);
    at_us_.store(mark.at_us, std::memory_order_release);
    sequence_.store(s + 2, std::memory_order_release);
  }
  DeviceMark Get() const {
    while (true) {
      const uint32_t s = sequence_.load(std::memory_order_acquire);
      DeviceMark mark;
      mark.frames_before = frames_before_.load(std::memory_order_acquire);
      mark.frames_handed = frames_handed_.load(std::memory_order_acquire);
      mark.at_us = at_us_.load(std::memory_order_acquire);
      if ((s & 1) == 0 && sequence_.load(std::memory_order_relaxed) == s) return mark;
    }
  }

 private:
  std::atomic<uint32_t> sequence_{0};
  std::atomic<uint64_t> frames_before_{0};
  std::atomic<uint64_t> frames_handed_{0};
  std::atomic<uint64_t> at_us_{0};
};

SDL_AudioDeviceID OpenDevice(const OutputRequest& request, SDL_AudioSpec& have, SDL_AudioCallback callback,
                             void* user, int allowed_changes) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(std::clamp(request.rate_hz, kMinMixingRateHz, kMaxMixingRateHz));
  want.format = request.sixteen_bit ? AUDIO_S16SYS : AUDIO_S8;
  want.channels = request.stereo ? 2 : 1;
  want.samples = static_cast<Uint16>(DeviceBufferFrames(static_cast<uint32_t>(want.freq)));
  want.callback = callback;
  want.userdata = user;
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed_changes);
}

class SdlMusicHost final : public MusicHost {
 public:
  explicit SdlMusicHost(const Pc& clock) : clock_(clock) {}
  ~SdlMusicHost() override {
    Stop();
    ReleaseModule();
    CloseOutput();
    if (audio_initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Opening the device is the only sure test; the device opened is kept
  // (paused) for the output, since SDL 2.26 can corrupt its heap when a
  // device is closed and another one opened right after.
  bool OutputAvailable() override {
    if (device_ != 0 || probe_ != 0) return true;
    if (!InitAudio()) return false;
    probe_request_ = OutputRequest{};
    probe_ = OpenCallbackDevice(probe_request_, probe_spec_);
    return probe_ != 0;
  }

  bool OpenOutput(const OutputRequest& request, OutputInfo& info, std::string& error) override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    format_ = OutputInfo{};
    format_.rate_hz = std::clamp(request.rate_hz, kMinMixingRateHz, kMaxMixingRateHz);
    format_.stereo = request.stereo;
    format_.sixteen_bit = request.sixteen_bit;
    silent_ = request.silent;
    if (silent_) CloseProbe();
    if (!silent_ && !OpenDeviceOutput(request, error)) return false;
    info = format_;
    return true;
  }

  bool LoadModule(std::span<const uint8_t> bytes, std::string& error) override { return player_.Load(bytes, error); }

  bool Play(uint16_t position) override {
    if (device_ == 0) {
      if (!player_.Start(format_, position, 0)) return false;
      StartClock(timer_, clock_.ClockMicros(), 0);
      return true;
    }
    // The device is paused: no callback runs while the player is set up.
    if (!player_.Start(format_, position, frames_out_)) return false;
    playing_.store(true, std::memory_order_release);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  PlayStatus Status() override {
    if (!player_.Started()) return PlayStatus{};
    if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) OutputLost();
    if (device_ == 0) return player_.StatusAt(CatchUp(timer_, player_, format_, clock_.ClockMicros() + kPictureLeadUs, {}));
    const uint64_t lead_frames = kPictureLeadUs * format_.rate_hz / 1'000'000;
    return player_.StatusAt(DeviceHeardFrame(SteadyMicros()) + lead_frames);
  }

  void Stop() override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);  // waits for a running callback
    playing_.store(false, std::memory_order_release);
    player_.End();
    timer_.running = false;
  }

  void ReleaseModule() override { player_.Release(); }

  void CloseOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    CloseProbe();
  }

  // From here on the player belongs to the main thread and the timer.
  void OutputLost() override {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    const uint64_t heard = DeviceHeardFrame(SteadyMicros());
    CloseOutput();
    if (player_.Started()) StartClock(timer_, clock_.ClockMicros(), heard);
  }

 private:
  void CloseProbe() {
    if (probe_ != 0) SDL_CloseAudioDevice(probe_);
    probe_ = 0;
  }

  // Lets the device pick its own rate, as long as the player can mix at it;
  // otherwise SDL converts from the rate asked for.
  SDL_AudioDeviceID OpenCallbackDevice(const OutputRequest& request, SDL_AudioSpec& have) {
    SDL_AudioDeviceID id = OpenDevice(request, have, &Callback, this, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id != 0 && (have.freq < static_cast<int>(kMinMixingRateHz) || have.freq > static_cast<int>(kMaxMixingRateHz))) {
      SDL_CloseAudioDevice(id);
      id = OpenDevice(request, have, &Callback, this, 0);
    }
    return id;
  }

  static void SDLCALL Callback(void* user, Uint8* stream, int len) {
    auto& host = *static_cast<SdlMusicHost*>(user);
    const uint32_t frames = static_cast<uint32_t>(len) / host.format_.BytesPerFrame();
    host.device_clock_.Set(DeviceMark{host.frames_out_, frames, SteadyMicros()});
    if (host.playing_.load(std::memory_order_acquire)) {
      host.player_.Render(stream, frames);
    } else {
      std::memset(stream, 0, static_cast<size_t>(len));
    }
    host.frames_out_ += frames;
  }

  bool InitAudio() {
    if (audio_initialised_) return true;
    audio_initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return audio_initialised_;
  }

  bool OpenDeviceOutput(const OutputRequest& request, std::string& error) {
    if (!InitAudio()) {
      error = SDL_GetError();
      return false;
    }
    SDL_AudioSpec have{};
    const bool probe_fits = probe_ != 0 && probe_request_.rate_hz == request.rate_hz &&
                            probe_request_.stereo == request.stereo && probe_request_.sixteen_bit == request.sixteen_bit;
    if (probe_fits) {
      device_ = probe_;
      have = probe_spec_;
      probe_ = 0;
    } else {
      CloseProbe();
      device_ = OpenCallbackDevice(request, have);
    }
    if (device_ == 0) {
      error = SDL_GetError();
      return false;
    }
    format_.rate_hz = static_cast<uint32_t>(have.freq);
    format_.buffer_frames = have.samples;
    // The disk and dummy drivers "play" a buffer the moment it leaves the
    // callback; a real device still holds about one more buffer.
    const std::string_view driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    format_.latency_frames = (driver == "disk" || driver == "dummy") ? 0 : have.samples;
    frames_out_ = 0;
    device_clock_.Set(DeviceMark{0, 0, SteadyMicros()});
    return true;
  }

  uint64_t DeviceHeardFrame(uint64_t now_us) const {
    return HeardFrame(device_clock_.Get(), now_us, format_.rate_hz, format_.latency_frames);
  }

  const Pc& clock_;
  OutputInfo format_;
  bool silent_ = false;
  bool audio_initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioDeviceID probe_ = 0;  // opened by OutputAvailable, waiting to be the output
  OutputRequest probe_request_;
  SDL_AudioSpec probe_spec_{};
  std::atomic<bool> playing_{false};
  uint64_t frames_out_ = 0;  // audio thread only, while the device runs
  DeviceClock device_clock_;
  XmpPlayer player_;
  ClockedPlayback timer_;
};

}  // namespace

uint64_t HeardFrame(const DeviceMark& mark, uint64_t now_us, uint32_t rate_hz, uint32_t latency_frames) {
  const uint64_t elapsed_us = now_us > mark.at_us ? now_us - mark.at_us : 0;
  const uint64_t played = std::min<uint64_t>(elapsed_us * rate_hz / 1'000'000, mark.frames_handed);
  const uint64_t heard = mark.frames_before + played;
  return heard > latency_frames ? heard - latency_frames : 0;
}

std::unique_ptr<MusicHost> MakeSdlMusicHost(const Pc& clock) { return std::make_unique<SdlMusicHost>(clock); }

}  // namespace platform

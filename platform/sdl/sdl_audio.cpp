// The SDL audio output: the default device pulls the stream in its callback;
// what is heard is the device's playback position, carried from its last
// callback. Everything above the device is the stream host's.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/core/seq_lock.h"
#include "platform/player/stream_host.h"

namespace platform {
namespace {

uint64_t SteadyMicros() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t BytesPerFrame(const OutputRequest& request) { return (request.stereo ? 2u : 1u) * (request.sixteen_bit ? 2u : 1u); }

// Threads: every method is called from the program's thread; Callback runs
// on SDL's audio thread and reads only what Open wrote under the device's
// lock (the source, the frame size and count) and the mark's seqlock.
class SdlAudioStream final : public AudioStream {
 public:
  ~SdlAudioStream() override {
    Close();
    if (audio_initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Opening the device is the only sure test; the device opened is kept
  // for the output, since SDL 2.26 can corrupt its heap when a device is
  // closed and another one opened right after.
  bool CanOpen() override {
    if (device_ != 0 || probe_ != 0) return true;
    if (!InitAudio()) return false;
    probe_request_ = OutputRequest{};
    probe_ = OpenCallbackDevice(probe_request_, probe_spec_);
    return probe_ != 0;
  }

  bool Open(const OutputRequest& request, StreamSource& source, OutputInfo& info, std::string& error) override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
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
    info.rate_hz = static_cast<uint32_t>(have.freq);
    info.buffer_frames = have.samples;
    // The disk and dummy drivers "play" a buffer the moment it leaves the
    // callback; a real device still holds about one more buffer.
    const std::string_view driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    info.latency_frames = (driver == "disk" || driver == "dummy") ? 0 : have.samples;
    rate_hz_ = info.rate_hz;
    latency_frames_ = info.latency_frames;
    // The device is paused, but its callback is kept out by the lock rather
    // than by trust in the pause.
    SDL_LockAudioDevice(device_);
    bytes_per_frame_ = BytesPerFrame(request);
    frames_out_ = 0;
    source_ = &source;
    mark_.Store(DeviceMark{0, 0, SteadyMicros()});
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  HeardPosition Played() override {
    const uint64_t now_us = SteadyMicros();
    HeardPosition position{DeviceFrameHeard(mark_.Load(), now_us, rate_hz_, latency_frames_), now_us, device_ == 0};
    if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) position.lost = true;
    return position;
  }

  // Closing waits for a callback under way; none runs afterwards.
  void Close() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    CloseProbe();
    source_ = nullptr;
  }

 private:
  void CloseProbe() {
    if (probe_ != 0) SDL_CloseAudioDevice(probe_);
    probe_ = 0;
  }

  static SDL_AudioDeviceID OpenDevice(const OutputRequest& request, SDL_AudioSpec& have, void* user,
                                      int allowed_changes) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(std::clamp(request.rate_hz, kMinMixingRateHz, kMaxMixingRateHz));
    want.format = request.sixteen_bit ? AUDIO_S16SYS : AUDIO_S8;
    want.channels = request.stereo ? 2 : 1;
    want.samples = static_cast<Uint16>(DeviceBufferFrames(static_cast<uint32_t>(want.freq)));
    want.callback = &Callback;
    want.userdata = user;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed_changes);
  }

  // Lets the device pick its own rate, as long as the player can mix at it;
  // otherwise SDL converts from the rate asked for.
  SDL_AudioDeviceID OpenCallbackDevice(const OutputRequest& request, SDL_AudioSpec& have) {
    SDL_AudioDeviceID id = OpenDevice(request, have, this, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id != 0 && (have.freq < static_cast<int>(kMinMixingRateHz) || have.freq > static_cast<int>(kMaxMixingRateHz))) {
      SDL_CloseAudioDevice(id);
      id = OpenDevice(request, have, this, 0);
    }
    return id;
  }

  // SDL holds the device's lock around the callback.
  static void SDLCALL Callback(void* user, Uint8* stream, int len) {
    auto& self = *static_cast<SdlAudioStream*>(user);
    if (self.source_ == nullptr) {
      std::memset(stream, 0, static_cast<size_t>(len));
      return;
    }
    const uint32_t frames = static_cast<uint32_t>(len) / self.bytes_per_frame_;
    self.mark_.Store(DeviceMark{self.frames_out_, frames, SteadyMicros()});
    self.source_->Fill(stream, frames);
    self.frames_out_ += frames;
  }

  bool InitAudio() {
    if (audio_initialised_) return true;
    audio_initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return audio_initialised_;
  }

  bool audio_initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioDeviceID probe_ = 0;  // opened by CanOpen, waiting to be the output
  OutputRequest probe_request_;
  SDL_AudioSpec probe_spec_{};
  uint32_t rate_hz_ = 0;
  uint32_t latency_frames_ = 0;
  // Under the device's lock (Open writes them with the callback locked out).
  StreamSource* source_ = nullptr;
  uint32_t bytes_per_frame_ = 4;
  uint64_t frames_out_ = 0;
  SeqLock<DeviceMark> mark_;
};

}  // namespace

uint64_t DeviceFrameHeard(const DeviceMark& mark, uint64_t now_us, uint32_t rate_hz, uint32_t latency_frames) {
  const uint64_t elapsed_us = now_us > mark.at_us ? now_us - mark.at_us : 0;
  const uint64_t played = std::min<uint64_t>(elapsed_us * rate_hz / 1'000'000, mark.frames_handed);
  const uint64_t heard = mark.frames_before + played;
  return heard > latency_frames ? heard - latency_frames : 0;
}

std::unique_ptr<MusicHost> MakeSdlMusicHost(const Pc& clock) {
  return MakeStreamMusicHost(clock, std::make_unique<SdlAudioStream>());
}

}  // namespace platform

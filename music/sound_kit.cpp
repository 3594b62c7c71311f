// The sound kit's device handling and playback: defaults, detection, the
// output start, play/stop and the play status as heard now.
#include "music/sound_kit.h"

#include <algorithm>
#include <string>

#include "music/error_messages.h"
#include "platform/core/music_host.h"

namespace music {
namespace {

// Only the Sound Blaster stands for a real card here: it is the one that
// asks every question and offers every mode, so MixingRate and OutputMode
// mean what they say. The Gravis, the Pro Audio Spectrum and the Windows
// Sound System never answer detection, and when named in SOUND.CFG they
// play through the same audio output.
constexpr int kAudioOutputDevice = 3;

bool DevicePresent(SoundKitState& state, int index) {
  if (index == kNoSoundDevice) return true;
  return index == kAudioOutputDevice && state.pc->Music().OutputAvailable();
}

// OutputMode bits; where both or neither of a pair are set, stereo and
// 16 bits (the best the output can do) win.
platform::OutputRequest OutputRequestFor(const SoundConfig& config, bool silent) {
  platform::OutputRequest request;
  request.rate_hz = std::clamp<uint32_t>(config.mixing_rate, platform::kMinMixingRateHz, platform::kMaxMixingRateHz);
  const uint16_t mode = config.output_mode;
  request.stereo = !((mode & kModeMono) != 0 && (mode & kModeStereo) == 0);
  request.sixteen_bit = !((mode & kMode8Bit) != 0 && (mode & kMode16Bit) == 0);
  request.silent = silent;
  return request;
}

}  // namespace

void SoundKitStartup(SoundKitState& state, platform::Pc& pc) {
  state.pc = &pc;
  SoundSetDefaults(state);
  for (int i = 0; i < kDeviceCount; ++i) {
    const SoundDevice& device = kSoundDevices[i];
    state.devices[i] = DeviceState{1, device.start_port, device.start_irq, device.start_dma};
  }
}

void SoundSetDefaults(SoundKitState& state) { state.config = SoundConfig{}; }

void DetectDevicePorts(SoundKitState& state, int index) {
  const SoundDevice& device = kSoundDevices[index];
  DeviceState& found = state.devices[index];
  found.io_port = device.start_port;
  found.irq_number = device.start_irq;
  found.dma_channel = device.start_dma;
}

SoundConfig& CurrentSoundConfig(SoundKitState& state) { return state.config; }

uint16_t DetectSoundDevice(SoundKitState& state) {
  for (int i = 0; i < kDeviceCount; ++i) {
    if (!DevicePresent(state, i)) continue;
    state.current_device = i;
    state.config.device_number = static_cast<int16_t>(i);
    DetectDevicePorts(state, i);
    return kErrorOk;
  }
  return kErrorHardwareFailure;
}

void SoundInit(SoundKitState& state) {
  SoundConfig& config = state.config;
  if (config.device_number == -1) {
    const uint16_t code = DetectSoundDevice(state);
    if (code != kErrorOk) SoundErrorExit(state, code);
  } else if (config.device_number < 0 || config.device_number >= kDeviceCount) {
    SoundErrorExit(state, kErrorInvalidArguments);
  } else {
    state.current_device = config.device_number;
    if (config.io_port == -1 && config.irq_number == -1 && config.dma_channel == -1) {
      DetectDevicePorts(state, state.current_device);
    }
  }
  DeviceState& device = state.devices[state.current_device];
  if (config.io_port != -1) device.io_port = config.io_port;
  if (config.irq_number != -1) device.irq_number = config.irq_number;
  if (config.dma_channel != -1) device.dma_channel = config.dma_channel;
  if (config.card_type != -1) device.card_type = config.card_type;

  const bool silent = state.current_device == kNoSoundDevice;
  platform::OutputInfo obtained;
  std::string reason;
  const bool opened = WithKitMemory(
      state, [&] { return state.pc->Music().OpenOutput(OutputRequestFor(config, silent), obtained, reason); });
  if (!opened) SoundErrorExit(state, kErrorHardwareFailure, reason.empty() ? "" : "audio: " + reason);
  state.output_open = true;
  state.mixing_rate_hz = obtained.rate_hz;
}

void PlayModule(SoundKitState& state, ModuleHandle module, uint16_t position) {
  if (module == nullptr || module != state.module.get()) SoundErrorExit(state, kErrorInvalidArguments);
  if (!state.output_open) SoundErrorExit(state, kErrorChannelsNotOpen);
  if (!WithKitMemory(state, [&] { return state.pc->Music().Play(position); })) {
    SoundErrorExit(state, kErrorHardwareFailure);
  }
  state.playing = true;
  state.rows_started_seen = 0;
  state.play_info = PlayInfo{};
  state.play_info.channel_count = module->channel_count;
}

void StopModule(SoundKitState& state, ModuleHandle) {
  if (state.playing) state.pc->Music().Stop();
  state.playing = false;
}

void FreeModule(SoundKitState& state, ModuleHandle) {
  if (state.module_loaded) state.pc->Music().ReleaseModule();
  state.module_loaded = false;
  state.module.reset();
}

void SoundClose(SoundKitState& state) {
  if (state.pc == nullptr) return;
  StopModule(state, state.module.get());
  FreeModule(state, state.module.get());
  if (state.output_open) state.pc->Music().CloseOutput();
  state.output_open = false;
}

int GetPlayInfo(SoundKitState& state, const PlayInfo*& info) {
  if (state.playing) {
    const platform::PlayStatus heard = state.pc->Music().Status();
    PlayInfo& p = state.play_info;
    p.row_started = heard.rows_started != state.rows_started_seen ? 1 : 0;
    state.rows_started_seen = heard.rows_started;
    p.speed = heard.speed;
    p.tempo = heard.tempo;
    p.song_position = heard.position;
    p.pattern_number = heard.pattern;
    p.song_row = heard.row;
    p.loop_count = heard.loop_count;
  }
  info = &state.play_info;
  return 0;
}

}  // namespace music

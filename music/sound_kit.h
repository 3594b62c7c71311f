// The sound kit: device table, sound configuration, module loading and
// playback, play status and the error exit. Every failure inside the kit ends
// the program through SoundErrorExit; no operation returns a failure.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "music/devices.h"
#include "music/error_messages.h"
#include "platform/core/pc.h"
#include "platform/core/runtime.h"

namespace music {

// The seven settings of SOUND.CFG, in file order.
struct SoundConfig {
  int16_t device_number = -1;
  int16_t card_type = -1;
  int16_t io_port = -1;
  int16_t irq_number = -1;
  int16_t dma_channel = -1;
  uint16_t mixing_rate = 44100;
  uint16_t output_mode = 0;
  bool operator==(const SoundConfig&) const = default;
};

// The player's status record, fields in the kit's order.
struct PlayInfo {
  uint16_t channel_count = 0;
  uint16_t row_started = 0;
  uint16_t speed = 6;
  uint16_t tempo = 125;
  uint16_t song_position = 0;
  uint16_t pattern_number = 0;
  uint16_t song_row = 0;
  uint16_t loop_count = 0;
};

enum class Player : uint8_t { ModPlayer };

// A loaded module: its bytes as read, checked against its header.
struct Module {
  std::vector<uint8_t> bytes;
  uint16_t channel_count = 0;
};
using ModuleHandle = Module*;

// A device's current card model, port, IRQ and DMA (detection changes them).
struct DeviceState {
  int16_t card_type = 1;
  int16_t io_port = -1;
  int16_t irq_number = -1;
  int16_t dma_channel = -1;
};

// The kit's state. A fresh one per program object (and per test).
struct SoundKitState {
  platform::Pc* pc = nullptr;
  SoundConfig config;
  std::array<DeviceState, kDeviceCount> devices{};
  int current_device = -1;
  PlayInfo play_info;
  // What the kit has started, in order; SoundClose undoes it backwards.
  bool output_open = false;
  bool module_loaded = false;
  bool playing = false;
  std::unique_ptr<Module> module;
  uint32_t mixing_rate_hz = 0;       // as the device obtained it
  uint32_t rows_started_seen = 0;    // for PlayInfo's RowStarted
};

// Start-up: defaults and the device table; the kit talks to `pc`.
void SoundKitStartup(SoundKitState& state, platform::Pc& pc);

void SoundSetDefaults(SoundKitState& state);
SoundConfig& CurrentSoundConfig(SoundKitState& state);
void LoadSoundConfig(SoundKitState& state, std::string_view file_name);
void SaveSoundConfig(SoundKitState& state, std::string_view file_name);
void SoundInit(SoundKitState& state);
ModuleHandle LoadModule(SoundKitState& state, std::string_view file_name, Player player);
void PlayModule(SoundKitState& state, ModuleHandle module, uint16_t position);
void StopModule(SoundKitState& state, ModuleHandle module);
void FreeModule(SoundKitState& state, ModuleHandle module);
// Stops, in reverse order and each only if started, what the kit started;
// none of these steps can fail here.
void SoundClose(SoundKitState& state);
// A device's detection of its port, IRQ and DMA. None of the cards can be
// probed on this machine, so what it finds are its factory settings.
void DetectDevicePorts(SoundKitState& state, int index);
// Tries the devices in table order; the first present becomes current and
// its index goes to DeviceNumber. Yields 0 or the kit's error code.
uint16_t DetectSoundDevice(SoundKitState& state);
// Refreshes the kit's PlayInfo from what is heard now and points `info` at it.
int GetPlayInfo(SoundKitState& state, const PlayInfo*& info);
// host_reason, when not empty, is the host library's own word on the failure
// ("audio: ..." from the audio device, "module: ..." from the module player),
// kept by the PC for the host to report beside the kit's line.
[[noreturn]] void SoundErrorExit(SoundKitState& state, uint16_t code, std::string_view host_reason = {});

// Runs a request to the music host; the host running out of memory on the
// way is the kit's own "Out of conventional memory", not an abort.
template <class HostCall>
auto WithKitMemory(SoundKitState& state, HostCall host_call) -> decltype(host_call()) {
  try {
    return host_call();
  } catch (const std::bad_alloc&) {
    SoundErrorExit(state, kErrorOutOfMemory);
  }
}

// The first-run setup screen; 1 when every question asked was answered.
uint16_t RunSoundSetup(SoundKitState& state);

}  // namespace music

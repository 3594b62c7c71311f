// Placeholder kit until the real one lands: nothing plays.
#include "music/sound_kit.h"

namespace music {
// Keeps the kit's calls answerable in silence: start-up stores the PC pointer, the configuration
// lives only in memory, and loading, playing and closing leave the state untouched.
void SoundKitStartup(SoundKitState& state, platform::Pc& pc) { state.pc = &pc; }
void SoundSetDefaults(SoundKitState& state) { state.config = SoundConfig{}; }
void SetUseVirtualDma(SoundKitState&, bool) {}
SoundConfig& CurrentSoundConfig(SoundKitState& state) { return state.config; }
void LoadSoundConfig(SoundKitState&, std::string_view) {}
void SaveSoundConfig(SoundKitState&, std::string_view) {}
void SoundInit(SoundKitState&) {}
// The handle is always null; PlayModule, StopModule and FreeModule ignore theirs, so it can be
// passed on but not dereferenced.
ModuleHandle LoadModule(SoundKitState&, std::string_view, Player) { return nullptr; }
void PlayModule(SoundKitState&, ModuleHandle, uint16_t) {}
void StopModule(SoundKitState&, ModuleHandle) {}
void FreeModule(SoundKitState&, ModuleHandle) {}
void SoundClose(SoundKitState&) {}
int GetPlayInfo(SoundKitState& state, const PlayInfo*& info) {
  // Points into `state` itself, so the pointer is good only while that state lives.
  info = &state.play_info;
  return 0;
}
void SoundErrorExit(SoundKitState&, uint16_t) { throw platform::ProgramExit{1}; }
uint16_t DetectSoundDevice(SoundKitState&) { return 0; }
uint16_t RunSoundSetup(SoundKitState&) { return 0; }
}  // namespace music

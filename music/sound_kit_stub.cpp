// Placeholder kit until the real one lands: nothing plays.
#include "music/sound_kit.h"

namespace music {
struct SoundKit {
  platform::Pc* pc = nullptr;
  SoundConfig config;
  PlayInfo play_info;
};
SoundKitState::SoundKitState() : kit(std::make_unique<SoundKit>()) {}
SoundKitState::~SoundKitState() = default;
void SoundKitStartup(SoundKitState& state, platform::Pc& pc) { state.kit->pc = &pc; }
void SoundSetDefaults(SoundKitState& state) { state.kit->config = SoundConfig{}; }
void SetUseVirtualDma(SoundKitState&, bool) {}
SoundConfig& CurrentSoundConfig(SoundKitState& state) { return state.kit->config; }
void LoadSoundConfig(SoundKitState&, std::string_view) {}
void SaveSoundConfig(SoundKitState&, std::string_view) {}
void SoundInit(SoundKitState&) {}
ModuleHandle LoadModule(SoundKitState&, std::string_view, Player) { return nullptr; }
void PlayModule(SoundKitState&, ModuleHandle, uint16_t) {}
void StopModule(SoundKitState&, ModuleHandle) {}
void FreeModule(SoundKitState&, ModuleHandle) {}
void SoundClose(SoundKitState&) {}
int GetPlayInfo(SoundKitState& state, const PlayInfo*& info) {
  info = &state.kit->play_info;
  return 0;
}
void SoundErrorExit(SoundKitState&, uint16_t) { throw platform::ProgramExit{1}; }
uint16_t RunSoundSetup(SoundKitState&) { return 0; }
}  // namespace music

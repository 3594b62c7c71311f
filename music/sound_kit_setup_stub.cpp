// Stands in for the first-run setup screen until it is built.
#include "music/sound_kit.h"

namespace music {
uint16_t RunSoundSetup(SoundKitState&) { return 0; }
}  // namespace music

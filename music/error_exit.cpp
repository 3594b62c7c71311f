// The one way out of the kit on a failure: close what was started, back to
// text mode, one line naming the failure, exit status 1.
#include <string>

#include "music/error_messages.h"
#include "music/sound_kit.h"

namespace music {

void SoundErrorExit(SoundKitState& state, uint16_t code) {
  const uint16_t close_code = CloseSoundKit(state);
  std::string line = close_code == kErrorOk ? "Sound Error: " : "FATAL sound kit uninitialization failure: ";
  line += SoundErrorMessage(close_code == kErrorOk ? code : close_code);
  if (state.pc != nullptr) {
    state.pc->SetTextMode();
    state.pc->Text().WriteLine(line);
  }
  throw platform::ProgramExit{1};
}

}  // namespace music

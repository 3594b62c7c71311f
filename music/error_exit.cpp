// The one way out of the kit on a failure: close what was started, back to
// text mode, one line naming the failure, exit status 1.
#include <string>
#include <string_view>

#include "music/error_messages.h"
#include "music/sound_kit.h"

namespace music {

void SoundErrorExit(SoundKitState& state, uint16_t code, std::string_view host_reason) {
  SoundClose(state);
  std::string line = "Sound Error: ";
  line += SoundErrorMessage(code);
  if (state.pc != nullptr) {
    state.pc->SetTextMode();
    state.pc->Text().WriteLine(line);
    if (!host_reason.empty()) state.pc->NoteHostReason(std::string(host_reason));
  }
  throw platform::ProgramExit{1};
}

}  // namespace music

// Keeps the messages of the libraries SDL loads at run time off the terminal.
#pragma once

namespace platform {

// ALSA reports every step of a failed device probe on standard error, and
// the Wayland client its missing session directory, though SDL then goes
// on to the next driver and reports the outcome itself. Gives both an
// error handler that says nothing, and quiets SDL's own audio log; call
// before SDL starts a subsystem.
void SilenceLibraryMessages();

}  // namespace platform

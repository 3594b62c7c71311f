// The virtual PC in a real SDL2 window with the default audio device.
#pragma once

#include <memory>
#include <string>

#include "platform/core/pc.h"

namespace platform {

// Opens the window (shown at once, black until the first picture) and the
// event pump. Yields nullptr with SDL's reason when no display can be opened;
// a missing audio device is left to the music host.
std::unique_ptr<Pc> OpenSdlPc(std::string& error);

}  // namespace platform

// The virtual PC in a real SDL2 window with the default audio device.
#pragma once

#include <memory>
#include <string>

#include "platform/pc.h"

namespace platform {

// Opens the window (hidden until the first picture) and the event pump.
// Yields nullptr with a reason when no display can be opened.
std::unique_ptr<Pc> OpenSdlPc(std::string& error);

}  // namespace platform

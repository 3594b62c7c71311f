// The virtual PC in a web page: a canvas, the page's keys and Web Audio.
#pragma once

#include <memory>

#include "platform/core/pc.h"

namespace platform {

// Opens the PC on the page's canvas and starts listening to the keyboard.
std::unique_ptr<Pc> OpenWebPc();

}  // namespace platform

// The music host of the SDL front end: the module played through the default
// SDL audio device, or on a timer when there is none.
#pragma once

#include <memory>

#include "platform/core/music_host.h"

namespace platform {

std::unique_ptr<MusicHost> MakeSdlMusicHost(const Pc& clock);

}  // namespace platform

// The music host of the web front end: the module rendered by the player in
// the program and played through Web Audio, or on a timer with no output.
#pragma once

#include <memory>

#include "platform/core/music_host.h"

namespace platform::web {

std::unique_ptr<MusicHost> MakeWebMusicHost(const Pc& clock);

}  // namespace platform::web

// The music host of the headless PC: the module rendered in step with the
// virtual clock, so what is heard at a virtual time is the same on every run.
#pragma once

#include <memory>

#include "platform/core/music_host.h"

namespace platform {

std::unique_ptr<MusicHost> MakeHeadlessMusicHost(const Pc& clock);

}  // namespace platform

// The show's script: the chain of scenes in step with the music.
#pragma once

#include "demo/program.h"

namespace demo {

[[noreturn]] void RunTimeline(Program& program);

}  // namespace demo

// The show's script: the chain of scenes in step with the music.
#pragma once

#include <string_view>
#include <vector>

#include "demo/program.h"

namespace demo {

[[noreturn]] void RunTimeline(Program& program);

// Every text the scenes draw in the file font (code page 437).
std::vector<std::string_view> ShowTexts();

}  // namespace demo

// vexilune-capture: the show as a video, an audio file, a frame log and
// stills, all from runs on the headless PC.
#pragma once

#include <string>
#include <vector>

#include "capture/options.h"

namespace capture {

// Does everything the options ask for; yields the exit status (0, or 1 with
// a message on standard error).
int RunCapture(const Options& options);
int CaptureMain(const std::vector<std::string>& args);

}  // namespace capture

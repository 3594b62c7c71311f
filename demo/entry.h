// What the window program and the page do around the intro, once: run it on
// a PC, then hand on what the text screen still shows and the host
// libraries' reasons.
#pragma once

#include "platform/core/pc.h"

namespace demo {

// Runs the intro from its entry to its end on `pc` and yields the exit
// status (on the thread that runs the program).
int RunIntro(platform::Pc& pc);

// The text screen's lines to standard output, as they stayed on the screen
// after a DOS program, then the host's reasons to standard error.
void ReportEnd(const platform::Pc& pc);

}  // namespace demo

// Start-up, title screen and shutdown.
#pragma once

#include <string>
#include <string_view>

#include "demo/program.h"

namespace demo {

// The first file in `directory` whose name equals `name` without regard to
// case and that is not a directory; empty when there is none.
std::string FindFileIgnoringCase(std::string_view directory, std::string_view name);

void FirstRunSetup(Program& program);
void ShowTitleScreen(Program& program);
void StartGraphics(Program& program);
void StartMusic(Program& program);
void StopMusic(Program& program);
bool EscDown(const Program& program);
[[noreturn]] void Shutdown(Program& program);

}  // namespace demo

// Start-up, title screen and shutdown.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "demo/program.h"

namespace demo {

// The first file in `directory` whose name equals `name` without regard to
// case and that is not a directory; empty when there is none. When the
// directory cannot be read, empty too, with the reason in `error` if given.
std::string FindFileIgnoringCase(std::string_view directory, std::string_view name, std::error_code* error = nullptr);

void FirstRunSetup(Program& program);
void ShowTitleScreen(Program& program);
void StartGraphics(Program& program);
void StartMusic(Program& program);
void StopMusic(Program& program);
bool EscDown(const Program& program);
[[noreturn]] void Shutdown(Program& program);

}  // namespace demo

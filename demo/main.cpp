// vexilune: opens the virtual PC in a window and runs the intro on it.
#include <cstdio>
#include <string>

#include "demo/program.h"
#include "platform/sdl/sdl_pc.h"

int main() {
  std::string error;
  auto pc = platform::OpenSdlPc(error);
  if (!pc) {
    std::fprintf(stderr, "vexilune: cannot open a display: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    demo::Program program(*pc);
    status = demo::RunProgram(program);
  }
  // What the text screen still shows stays in the terminal, as it stayed on
  // the screen after a DOS program.
  for (const std::string& line : pc->TextLinesUtf8()) std::puts(line.c_str());
  std::fflush(stdout);
  for (const std::string& reason : pc->HostReasons()) std::fprintf(stderr, "vexilune: %s\n", reason.c_str());
  pc.reset();
  return status;
}

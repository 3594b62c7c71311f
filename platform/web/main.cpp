// The page's program: the intro on the web PC. What the text screen shows at
// the end goes to the page's console, as the window program prints it.
#include <cstdio>
#include <string>

#include "demo/program.h"
#include "platform/web/web_bridge.h"
#include "platform/web/web_pc.h"

int main() {
  auto pc = platform::web::OpenWebPc();
  int status = 0;
  {
    demo::Program program(*pc);
    status = demo::RunProgram(program);
  }
  for (const std::string& line : pc->TextLinesUtf8()) std::puts(line.c_str());
  std::fflush(stdout);
  for (const std::string& reason : pc->HostReasons()) std::fprintf(stderr, "vexilune: %s\n", reason.c_str());
  pc.reset();
  vex_program_ended(status);
  return status;
}

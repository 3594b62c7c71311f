// The page's program: the intro on the web PC. What the text screen shows at
// the end goes to the page's console, as the window program prints it.
#include "demo/entry.h"
#include "platform/web/web_bridge.h"
#include "platform/web/web_pc.h"

int main() {
  auto pc = platform::OpenWebPc();
  const int status = demo::RunIntro(*pc);
  demo::ReportEnd(*pc);
  pc.reset();
  vex_program_ended(status);
  return status;
}

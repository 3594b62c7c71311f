// The intro's run and its end, shared by the window program and the page.
#include "demo/entry.h"

#include <cstdio>
#include <string>

#include "demo/program.h"

namespace demo {

int RunIntro(platform::Pc& pc) {
  Program program(pc);
  return RunProgram(program);
}

void ReportEnd(const platform::Pc& pc) {
  for (const std::string& line : pc.TextLinesUtf8()) std::puts(line.c_str());
  std::fflush(stdout);
  for (const std::string& reason : pc.HostReasons()) std::fprintf(stderr, "vexilune: %s\n", reason.c_str());
}

}  // namespace demo

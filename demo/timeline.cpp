// Until the scenes land: present empty frames until Esc.
#include "demo/timeline.h"

#include "demo/startup.h"

namespace demo {

void RunTimeline(Program& program) {
  while (true) {
    video::PresentFrame(program.display);
    if (EscDown(program)) Shutdown(program);
  }
}

}  // namespace demo

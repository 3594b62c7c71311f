// vexilune: opens the virtual PC in a window and runs the intro on it: SDL
// on the main thread, the intro on a thread of its own.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/entry.h"
#include "platform/core/runtime.h"
#include "platform/sdl/sdl_pc.h"

namespace {

// The displays SDL was pointed at, for the message when none opens.
std::string DisplaysNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string x11_named = x11 != nullptr && *x11 != '\0' ? std::string("DISPLAY=") + x11 : "no DISPLAY";
  const std::string wayland_named =
      wayland != nullptr && *wayland != '\0' ? std::string("WAYLAND_DISPLAY=") + wayland : "no WAYLAND_DISPLAY";
  return x11_named + ", " + wayland_named;
}

}  // namespace

int main() {
  platform::IgnoreWriteSignals();
  std::string error;
  auto window = platform::OpenSdlWindow(error);
  if (!window) {
    std::fprintf(stderr, "vexilune: cannot open a display (%s): %s\n", DisplaysNamed().c_str(), error.c_str());
    return 1;
  }
  const int status = window->Run(&demo::RunIntro);
  demo::ReportEnd(window->pc());
  window.reset();
  return status;
}

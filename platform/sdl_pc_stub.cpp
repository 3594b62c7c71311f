// Placeholder until the SDL backend lands.
#include "platform/sdl_pc.h"

namespace platform {
std::unique_ptr<Pc> OpenSdlPc(std::string& error) {
  error = "no display backend built";
  return nullptr;
}
}  // namespace platform

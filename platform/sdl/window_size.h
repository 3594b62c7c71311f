// The size a window has on the display server, which SDL's own record of
// it need not be.
#pragma once

#include <SDL.h>

namespace platform {

// The window's size as the X server has it; false where that cannot be
// told (not X11), and SDL's record is then all there is.
bool ShownWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace platform

// Flashes and fades done on the display's palette alone: a white flash, a
// stepwise fade back down to a captured palette, and a fade to black.
#pragma once

#include <cstdint>

#include "video/display.h"

namespace effects {

struct PaletteEffects {
  // The level fades return to, as read back from the display (6-bit values).
  video::PaletteSnapshot target_palette{};
};

// Reads all 256 entries the display holds now into the target palette.
void CaptureTargetPalette(PaletteEffects& effects, video::Display& display);

// Waits for the next retrace, then sets every entry to (63, 63, 63).
void FlashWhite(video::Display& display);

// Lowers each component that stands above its target by `step`, with 8-bit
// wrap; no retrace wait.
void FadeTowardTarget(const PaletteEffects& effects, video::Display& display, uint8_t step);

// Waits for the next retrace, then lowers every component above 0 by one.
void FadeToBlackStep(video::Display& display);

}  // namespace effects

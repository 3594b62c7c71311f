// Palette flashes and fades, entry by entry through the DAC: the display's
// palette is the only copy of the current colours.
#include "effects/palette_effects.h"

namespace effects {
namespace {

// Components are bytes: a subtraction past 0 wraps modulo 256, and the DAC
// keeps the low six bits of what is written back (2 - 3 shows as 63).
uint8_t Lower(uint8_t current, uint8_t target, uint8_t step) {
  return current > target ? static_cast<uint8_t>(current - step) : current;
}

}  // namespace

void CaptureTargetPalette(PaletteEffects& effects, video::Display& display) {
  video::CapturePalette(display, effects.target_palette);
}

void FlashWhite(video::Display& display) {
  video::WaitVerticalRetrace(display);
  for (int i = 0; i < platform::kPaletteEntries; ++i) {
    video::WritePaletteEntry(display, static_cast<uint8_t>(i), 63, 63, 63);
  }
}

void FadeTowardTarget(const PaletteEffects& effects, video::Display& display, uint8_t step) {
  for (int i = 0; i < platform::kPaletteEntries; ++i) {
    const auto index = static_cast<uint8_t>(i);
    const platform::Rgb6 current = video::ReadPaletteEntry(display, index);
    const platform::Rgb6& target = effects.target_palette[i];
    video::WritePaletteEntry(display, index, Lower(current.red, target.red, step),
                             Lower(current.green, target.green, step), Lower(current.blue, target.blue, step));
  }
}

void FadeToBlackStep(video::Display& display) {
  video::WaitVerticalRetrace(display);
  for (int i = 0; i < platform::kPaletteEntries; ++i) {
    const auto index = static_cast<uint8_t>(i);
    const platform::Rgb6 current = video::ReadPaletteEntry(display, index);
    video::WritePaletteEntry(display, index, Lower(current.red, 0, 1), Lower(current.green, 0, 1),
                             Lower(current.blue, 0, 1));
  }
}

}  // namespace effects

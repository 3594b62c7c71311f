// The nine built-in pictures at their places in the show, and the record of
// the picture chosen last, which the orbiting sprites draw.
#pragma once

#include <cstdint>

#include "assets/pictures.h"
#include "video/display.h"

namespace video {

struct Pictures {
  assets::PictureBytes current_picture;  // empty until the first placement
};

// Draws the palette picture at (0, 0) with its palette: the demo palette in
// entries 0..254 and a frame buffer of zeros.
void DrawPalettePicture(Display& display, Pictures& pictures);
void DrawGroupLogo(Display& display, Pictures& pictures, int16_t x, int16_t y);
void DrawTitleLogo(Display& display, Pictures& pictures, int16_t x, int16_t y);
void DrawPackSprite(Display& display, Pictures& pictures);
void DrawPhoto(Display& display, Pictures& pictures);
// The photo with its palette, read back into `fade_target` right after the
// draw: from then on the fades return to the photo's colours.
void DrawPhotoWithPalette(Display& display, Pictures& pictures, PaletteSnapshot& fade_target);

// Only select; nothing is drawn.
void SelectFaceSprite1(Pictures& pictures);
void SelectFaceSprite2(Pictures& pictures);
void SelectFaceSprite3(Pictures& pictures);
void SelectFaceSprite4(Pictures& pictures);

}  // namespace video

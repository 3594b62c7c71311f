// Each placement records its picture as the current one, then draws it into
// the frame buffer at its fixed place.
#include "video/catalogue.h"

#include "video/pcx.h"

namespace video {
namespace {

// With kPackY this puts the corner at offset 55 * 320 + 89 = 17689.
inline constexpr int16_t kPackX = 89;
inline constexpr int16_t kPackY = 55;

// The record is set whether or not DrawPicture accepts the bytes, and it outlives the draw. A
// load_palette of 1 also replaces display colours; 0 draws with the palette already loaded.
void Place(Display& display, Pictures& pictures, assets::PictureBytes picture, int16_t x, int16_t y,
           uint8_t load_palette) {
  pictures.current_picture = picture;
  DrawPicture(x, y, picture, FrameBuffer(display), load_palette, display);
}

}  // namespace

void DrawPalettePicture(Display& display, Pictures& pictures) {
  Place(display, pictures, assets::PalettePicture(), 0, 0, 1);
}

// The caller picks the corner, and parts beyond the surface's end are dropped; the palette stays
// as it is.
void DrawGroupLogo(Display& display, Pictures& pictures, int16_t x, int16_t y) {
  Place(display, pictures, assets::GroupLogo(), x, y, 0);
}

void DrawTitleLogo(Display& display, Pictures& pictures, int16_t x, int16_t y) {
  Place(display, pictures, assets::TitleLogo(), x, y, 0);
}

void DrawPackSprite(Display& display, Pictures& pictures) {
  Place(display, pictures, assets::PackSprite(), kPackX, kPackY, 0);
}

void DrawPhoto(Display& display, Pictures& pictures) { Place(display, pictures, assets::PhotoPicture(), 0, 0, 0); }

void DrawPhotoWithPalette(Display& display, Pictures& pictures, PaletteSnapshot& fade_target) {
  Place(display, pictures, assets::PhotoPicture(), 0, 0, 1);
  // The snapshot reads the display itself, so it has to follow the draw. Entry 255 keeps whatever
  // the display held before, since the picture loads only 0 to 254.
  CapturePalette(display, fade_target);
}

// A selection lasts until the next selection or placement, as both write the same record.
void SelectFaceSprite1(Pictures& pictures) { pictures.current_picture = assets::FaceSprite1(); }
void SelectFaceSprite2(Pictures& pictures) { pictures.current_picture = assets::FaceSprite2(); }
void SelectFaceSprite3(Pictures& pictures) { pictures.current_picture = assets::FaceSprite3(); }
void SelectFaceSprite4(Pictures& pictures) { pictures.current_picture = assets::FaceSprite4(); }

}  // namespace video

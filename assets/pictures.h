// The nine pictures built into the program, as the bytes of their PCX files.
// They are stored in three groups, each group's pictures back to back:
// the photo; the two logos and the palette picture; the four faces and the pack.
#pragma once

#include <cstdint>
#include <span>

namespace assets {

using PictureBytes = std::span<const uint8_t>;

PictureBytes PhotoPicture();
PictureBytes GroupLogo();
PictureBytes TitleLogo();
PictureBytes PalettePicture();
PictureBytes FaceSprite1();
PictureBytes FaceSprite2();
PictureBytes FaceSprite3();
PictureBytes FaceSprite4();
PictureBytes PackSprite();

}  // namespace assets

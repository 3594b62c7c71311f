// Placeholder until the generated pictures are embedded.
#include "assets/pictures.h"

namespace assets {
PictureBytes PhotoPicture() { return {}; }
PictureBytes GroupLogo() { return {}; }
PictureBytes TitleLogo() { return {}; }
PictureBytes PalettePicture() { return {}; }
PictureBytes FaceSprite1() { return {}; }
PictureBytes FaceSprite2() { return {}; }
PictureBytes FaceSprite3() { return {}; }
PictureBytes FaceSprite4() { return {}; }
PictureBytes PackSprite() { return {}; }
}  // namespace assets

// The accessors of the built-in pictures: spans into the three embedded groups.
#include "assets/pictures.h"

#include "assets/embedded.h"

namespace assets {
namespace {

// Finds a picture by adding up the sizes of those before it, so index 2 starts at sizes[0] +
// sizes[1]. The index is not checked: it must be below five and name a picture the group holds.
// The span views the group's own bytes.
PictureBytes Member(const embedded::PictureGroup& group, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index; ++i) offset += group.sizes[i];
  return {group.bytes + offset, group.sizes[index]};
}

}  // namespace

// The index must match the picture's place in its group.
PictureBytes PhotoPicture() { return Member(embedded::kPhotoGroup, 0); }
PictureBytes GroupLogo() { return Member(embedded::kLogoGroup, 0); }
PictureBytes TitleLogo() { return Member(embedded::kLogoGroup, 1); }
PictureBytes PalettePicture() { return Member(embedded::kLogoGroup, 2); }
PictureBytes FaceSprite1() { return Member(embedded::kSpriteGroup, 0); }
PictureBytes FaceSprite2() { return Member(embedded::kSpriteGroup, 1); }
PictureBytes FaceSprite3() { return Member(embedded::kSpriteGroup, 2); }
PictureBytes FaceSprite4() { return Member(embedded::kSpriteGroup, 3); }
PictureBytes PackSprite() { return Member(embedded::kSpriteGroup, 4); }

}  // namespace assets

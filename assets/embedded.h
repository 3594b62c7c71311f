// The three groups of embedded picture bytes, each a run of PCX files back to back.
// The group sources are generated at build time from the committed .pcx files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace assets::embedded {

struct PictureGroup {
  const uint8_t* bytes;
  std::size_t count;
  std::array<std::size_t, 5> sizes;
};

extern const PictureGroup kPhotoGroup;   // photo
extern const PictureGroup kLogoGroup;    // grouplogo, titlelogo, palette
extern const PictureGroup kSpriteGroup;  // face1..face4, pack

}  // namespace assets::embedded

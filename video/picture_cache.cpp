// Records a picture's items as spans of opaque pixels, and places them
// where no write would wrap or fall off the surface.
#include "video/picture_cache.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "assets/pictures.h"
#include "video/pcx_items.h"

namespace video {
namespace {

// Adjacent writes join one span; order is kept, so a pixel written twice
// (rows wider than the screen overlap) ends as the drawer leaves it.
struct Recorder {
  DecodedPicture& out;

  void Extend(int64_t at, uint32_t n) {
    if (!out.spans.empty() && out.spans.back().at + out.spans.back().length == at) {
      out.spans.back().length += n;
    } else {
      out.spans.push_back({at, n});
    }
    out.end = std::max(out.end, at + n);
  }
  void Fill(int64_t at, uint16_t n, uint8_t colour) {
    Extend(at, n);
    out.pixels.insert(out.pixels.end(), n, colour);
  }
  void Put(int64_t at, uint8_t colour) {
    Extend(at, 1);
    out.pixels.push_back(colour);
  }
};

using PictureAccessor = assets::PictureBytes (*)();
inline constexpr std::array<PictureAccessor, 9> kBuiltInPictures{
    assets::PhotoPicture, assets::GroupLogo,   assets::TitleLogo,   assets::PalettePicture, assets::FaceSprite1,
    assets::FaceSprite2,  assets::FaceSprite3, assets::FaceSprite4, assets::PackSprite,
};

struct BuiltIn {
  assets::PictureBytes bytes;
  DecodedPicture decoded;
};

const std::array<BuiltIn, kBuiltInPictures.size()>& BuiltIns() {
  static const std::array<BuiltIn, kBuiltInPictures.size()> built_ins = [] {
    std::array<BuiltIn, kBuiltInPictures.size()> all;
    for (std::size_t i = 0; i < all.size(); ++i) {
      all[i].bytes = kBuiltInPictures[i]();
      all[i].decoded = DecodePicture(all[i].bytes);
    }
    return all;
  }();
  return built_ins;
}

}  // namespace

DecodedPicture DecodePicture(std::span<const uint8_t> picture) {
  DecodedPicture decoded;
  const std::optional<PcxImage> image = ReadPcxImage(picture);
  if (!image) return decoded;
  Recorder recorder{decoded};
  decoded.image_end = WalkPcxItems(picture, *image, recorder);
  return decoded;
}

bool PlaceDecoded(uint16_t origin, const DecodedPicture& decoded, Surface target) {
  const int64_t base = origin;
  if (base + decoded.end > kSurfaceBytes) return false;
  const uint8_t* from = decoded.pixels.data();
  for (const DecodedPicture::Span& span : decoded.spans) {
    std::memcpy(target.data() + base + span.at, from, span.length);
    from += span.length;
  }
  return true;
}

const DecodedPicture* BuiltInDecoded(std::span<const uint8_t> picture) {
  for (const BuiltIn& built_in : BuiltIns()) {
    if (built_in.bytes.data() == picture.data() && built_in.bytes.size() == picture.size()) return &built_in.decoded;
  }
  return nullptr;
}

}  // namespace video

// The decoded pictures: placing one gives the pixels and the palette that
// decoding its bytes gives, it is refused where a write would wrap or fall
// off the surface, and every placement the show makes takes it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "draw_support.h"
#include "effects/orbit.h"
#include "video/pcx.h"
#include "video/picture_cache.h"

namespace {

// Pairs a picture's bytes with the name that failure messages print, since the bytes alone would
// not say which picture broke.
struct Named {
  const char* name;
  assets::PictureBytes bytes;
};

std::vector<Named> BuiltIns() {
  return {{"photo", assets::PhotoPicture()},   {"group logo", assets::GroupLogo()}, {"title logo", assets::TitleLogo()},
          {"palette", assets::PalettePicture()}, {"face 1", assets::FaceSprite1()},   {"face 2", assets::FaceSprite2()},
          {"face 3", assets::FaceSprite3()},   {"face 4", assets::FaceSprite4()},   {"pack", assets::PackSprite()}};
}

struct PictureCacheTest : ::testing::Test {
  // A surface of noise, so that a missing or stray write shows.
  std::vector<uint8_t> Noise() {
    // Each call moves the shared generator on, so two calls give different surfaces; a test that
    // compares two drawings copies one result instead of calling this twice.
    std::vector<uint8_t> surface(video::kSurfaceBytes);
    for (uint8_t& b : surface) b = static_cast<uint8_t>(noise());
    return surface;
  }
  // Sets all 256 entries to one colour. It runs before each of the two drawings, or a second one
  // that wrote no palette would pass on the entries the first left behind.
  void ClearPalette() {
    for (int i = 0; i < 256; ++i) video::WritePaletteEntry(rig.display, static_cast<uint8_t>(i), 1, 2, 3);
  }
  // Drawing goes into the vector itself, so it must hold at least kSurfaceBytes and stay alive and
  // unresized while the surface is in use.
  video::Surface Of(std::vector<uint8_t>& bytes) { return video::Surface(bytes.data(), video::kSurfaceBytes); }

  test_pcx::DisplayRig rig;
  // The seed is fixed and each test gets a new fixture, so the noise repeats from run to run
  // whichever tests ran before.
  std::mt19937 noise{1994};
};

// A copy of the bytes is not a built-in picture, so it is decoded item by
// item: the yardstick the byte drawer's own tests hold to the rules.
TEST_F(PictureCacheTest, BuiltInPicturesDrawAsTheirBytesDecode) {
  // The pairs include places the show uses, (84, 90) and (89, 55), and coordinates off the screen:
  // as 320 * y + x, (-320, 1) is offset 0 again.
  const int16_t xs[] = {-1, 0, 1, 84, 89, 207, 208, 319, -320, 32767};
  const int16_t ys[] = {0, 1, 55, 90, 98, 150, 199, -1};
  for (const Named& picture : BuiltIns()) {
    const std::vector<uint8_t> copy(picture.bytes.begin(), picture.bytes.end());
    for (int16_t x : xs) {
      for (int16_t y : ys) {
        std::vector<uint8_t> expected = Noise();
        std::vector<uint8_t> drawn = expected;
        ClearPalette();
        video::DrawPicture(x, y, copy, Of(expected), 1, rig.display);
        const auto palette = rig.pc.Palette();
        ClearPalette();
        video::DrawPicture(x, y, picture.bytes, Of(drawn), 1, rig.display);
        ASSERT_TRUE(drawn == expected) << picture.name << " at (" << x << ", " << y << ")";
        ASSERT_EQ(rig.pc.Palette(), palette) << picture.name << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// The start offset is 320 * y + x in 16 bits. (-1, 0) gives 65535, and the next pixel would wrap
// to 0; (-1, 1) gives 319, the end of the row above, which is accepted; (319, 199) gives 63999,
// the last pixel of a 320x200 screen.
TEST_F(PictureCacheTest, PlacedOnlyWhereNoWriteWrapsOrFallsOff) {
  struct Case {
    const char* name;
    assets::PictureBytes bytes;
    int16_t x, y;
    bool placed;
  } const cases[] = {
      {"photo at its place", assets::PhotoPicture(), 0, 0, true},
      {"photo one column right: its last row runs past 64000", assets::PhotoPicture(), 1, 0, false},
      {"face 2 at (-1, 0): its first row wraps past 65535", assets::FaceSprite2(), -1, 0, false},
      {"face 2 at (-1, 1): its first column on the row above", assets::FaceSprite2(), -1, 1, true},
      {"face 1 at the bottom: rows past the surface's end", assets::FaceSprite1(), 100, 150, false},
      {"face 1 at the top left", assets::FaceSprite1(), 0, 0, true},
      {"pack on the last row's end", assets::PackSprite(), 319, 199, false},
  };
  for (const Case& c : cases) {
    const video::DecodedPicture* decoded = video::BuiltInDecoded(c.bytes);
    ASSERT_NE(decoded, nullptr) << c.name;
    std::vector<uint8_t> surface = Noise();
    const std::vector<uint8_t> before = surface;
    const bool placed = video::PlaceDecoded(static_cast<uint16_t>(320 * c.y + c.x), *decoded, Of(surface));
    EXPECT_EQ(placed, c.placed) << c.name;
    // Refusal is all or nothing: a placement that drew some rows before it met one that does not
    // fit would fail here.
    if (!placed) {
      EXPECT_TRUE(surface == before) << c.name << ": refused but drew";
    }
  }
  // Equal contents in other memory are not recognised. The first test rests on this: were its copy
  // found too, both of its drawings could take the decoded form.
  const std::vector<uint8_t> copy(assets::GroupLogo().begin(), assets::GroupLogo().end());
  EXPECT_EQ(video::BuiltInDecoded(copy), nullptr);
}

// Random pictures, rows narrower and wider than the screen (their rows
// overlap), width 0 and overshooting runs: wherever the decoded form is
// placed it equals the byte drawer.
TEST_F(PictureCacheTest, DecodedRandomPicturesMatchTheByteDrawer) {
  // Kept apart from the noise generator, so the number of surfaces made does not change which
  // pictures are drawn.
  std::mt19937 make{5};
  const uint16_t widths[] = {1, 3, 8, 100, 320, 321, 700, 0};
  int placed = 0;
  for (int n = 0; n < 300; ++n) {
    std::vector<uint8_t> items;
    // The limit is drawn anew on each pass, so the chance of stopping grows with the length (about
    // one in ten at 200 bytes) and an empty picture is possible.
    while (items.size() < make() % 2000) {
      if (make() % 2) {
        items.push_back(static_cast<uint8_t>(make() % 192));
      } else {
        // A PCX run: the top two bits mark it and the low six hold the count, so 192 is a run of 0
        // and 255 one of 63. Bytes below 192 stand for themselves.
        items.push_back(static_cast<uint8_t>(192 + make() % 64));
        items.push_back(static_cast<uint8_t>(make() % 3 == 0 ? 255 : make() % 256));
      }
    }
    // The items are not matched to width times height, so the data may end early or go on too
    // long; the height may be 0.
    const std::vector<uint8_t> bytes =
        test_pcx::Picture(widths[make() % std::size(widths)], static_cast<uint16_t>(make() % 40), items);
    const video::DecodedPicture decoded = video::DecodePicture(bytes);
    const auto x = static_cast<int16_t>(static_cast<int>(make() % 400) - 50);
    const auto y = static_cast<int16_t>(make() % 200);
    std::vector<uint8_t> expected = Noise();
    std::vector<uint8_t> drawn = expected;
    video::DrawPicture(x, y, bytes, Of(expected), 0, rig.display);
    // A refused placement has no decoded drawing to compare, so it is skipped and not counted.
    if (!video::PlaceDecoded(static_cast<uint16_t>(320 * y + x), decoded, Of(drawn))) continue;
    ++placed;
    ASSERT_TRUE(drawn == expected) << "random picture " << n << " at (" << x << ", " << y << ")";
  }
  // Without this, a PlaceDecoded that refused everything would pass, having compared nothing.
  EXPECT_GT(placed, 100);
}

// The fixed places and every step of each orbit path over a full turn.
TEST_F(PictureCacheTest, EveryPlacementOfTheShowTakesTheDecodedForm) {
  struct Place {
    const char* name;
    assets::PictureBytes bytes;
    int16_t x, y;
  };
  std::vector<Place> places = {
      {"photo", assets::PhotoPicture(), 0, 0},      {"palette", assets::PalettePicture(), 0, 0},
      {"group logo", assets::GroupLogo(), 84, 90}, {"title logo", assets::TitleLogo(), 78, 90},
      {"pack", assets::PackSprite(), 89, 55},
  };
  const struct {
    assets::PictureBytes bytes;
    effects::OrbitPosition (*position)(double);
  } orbits[] = {{assets::FaceSprite1(), effects::OrbitPosition1},
                {assets::FaceSprite2(), effects::OrbitPosition2},
                {assets::FaceSprite3(), effects::OrbitPosition3},
                {assets::FaceSprite4(), effects::OrbitPosition4}};
  for (const auto& orbit : orbits) {
    // Four faces at 252 steps each, with the five fixed places, make 1013 placements.
    for (int call = 0; call < 252; ++call) {
      const effects::OrbitPosition at = orbit.position(call * effects::kOrbitAngleStep);
      places.push_back({"face", orbit.bytes, at.x, at.y});
    }
  }
  for (const Place& p : places) {
    std::vector<uint8_t> surface(video::kSurfaceBytes);
    // The result is dereferenced directly, so entries of places must be the built-in bytes
    // themselves; a copy would give null.
    EXPECT_TRUE(video::PlaceDecoded(static_cast<uint16_t>(320 * p.y + p.x), *video::BuiltInDecoded(p.bytes),
                                    Of(surface)))
        << p.name << " at (" << p.x << ", " << p.y << ")";
  }
}

}  // namespace

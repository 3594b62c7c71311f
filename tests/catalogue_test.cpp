// The built-in pictures at their places: what each placement records as the
// current picture, where the pixels it draws may lie, and the palette loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "draw_support.h"
#include "effects/orbit.h"
#include "video/catalogue.h"
#include "video/pcx.h"

namespace {

using platform::Rgb6;

// Calls the catalogue's draw and select functions against an emulated display and checks three
// kinds of result: which picture became current, which frame buffer pixels changed, and which
// palette entries were loaded. The pixel tests share one method: fill the frame with a value the
// pictures do not write, draw, then treat every pixel that differs as drawn. Face sprites are
// drawn in two steps, because a selection only stores the current picture and the later sprite
// call reads it. Each test gets its own rig, pictures and fade target, so nothing carries over
// between tests.
struct CatalogueTest : ::testing::Test {
  test_pcx::DisplayRig rig;
  video::Pictures pictures;
  video::PaletteSnapshot fade_target{};
};

TEST_F(CatalogueTest, EveryPlacementAndSelectionRecordsItsPicture) {
  struct Case {
    const char* name;
    std::function<void()> call;
    assets::PictureBytes picture;
  } const cases[] = {
      {"DrawPalettePicture", [&] { video::DrawPalettePicture(rig.display, pictures); }, assets::PalettePicture()},
      {"DrawGroupLogo", [&] { video::DrawGroupLogo(rig.display, pictures, 84, 90); }, assets::GroupLogo()},
      {"DrawTitleLogo", [&] { video::DrawTitleLogo(rig.display, pictures, 78, 90); }, assets::TitleLogo()},
      {"DrawPackSprite", [&] { video::DrawPackSprite(rig.display, pictures); }, assets::PackSprite()},
      {"DrawPhoto", [&] { video::DrawPhoto(rig.display, pictures); }, assets::PhotoPicture()},
      {"DrawPhotoWithPalette", [&] { video::DrawPhotoWithPalette(rig.display, pictures, fade_target); },
       assets::PhotoPicture()},
      {"SelectFaceSprite1", [&] { video::SelectFaceSprite1(pictures); }, assets::FaceSprite1()},
      {"SelectFaceSprite2", [&] { video::SelectFaceSprite2(pictures); }, assets::FaceSprite2()},
      {"SelectFaceSprite3", [&] { video::SelectFaceSprite3(pictures); }, assets::FaceSprite3()},
      {"SelectFaceSprite4", [&] { video::SelectFaceSprite4(pictures); }, assets::FaceSprite4()},
  };
  for (const Case& c : cases) {
    // An empty picture would make the comparisons below prove nothing, so it ends the test here.
    ASSERT_FALSE(c.picture.empty()) << c.name;
    c.call();
    // Compares addresses, not contents: the current picture has to view the very bytes of the
    // asset, and an equal copy elsewhere would fail.
    EXPECT_EQ(pictures.current_picture.data(), c.picture.data()) << c.name;
    EXPECT_EQ(pictures.current_picture.size(), c.picture.size()) << c.name;
  }
  // A selection draws nothing.
  video::ClearSurface(0, rig.frame());
  video::SelectFaceSprite2(pictures);
  EXPECT_TRUE(std::all_of(rig.frame().begin(), rig.frame().end(), [](uint8_t p) { return p == 0; }));
}

// Every pixel a picture changes lies in its visible box, counted linearly
// from the corner (so x = -1 starts on the row above); the box is not empty.
struct Box {
  // Both ends are inclusive and relative to the picture's corner, so {0, 147, 0, 19} spans 148
  // columns and 20 rows.
  int left, right, top, bottom;
};

// Draws over a frame of sentinels and converts each changed offset back to a column and row
// relative to (x, y). The caller must pass the same corner that draw uses, or the box is measured
// from the wrong place.
void ExpectInsideBox(test_pcx::DisplayRig& rig, const std::string& name, int16_t x, int16_t y, const Box& box,
                     const std::function<void()>& draw) {
  constexpr uint8_t kSentinel = 255;  // no picture ever writes it
  video::ClearSurface(kSentinel, rig.frame());
  draw();
  int changed = 0;
  for (int offset = 0; offset < video::kSurfaceBytes; ++offset) {
    if (rig.frame()[offset] == kSentinel) continue;
    ++changed;
    const int relative = offset - (320 * y + x);
    // Adding 1000 rows before dividing makes the division round down for negative offsets, where
    // plain integer division rounds towards zero. For relative = -1 it gives 319999 / 320 - 1000 =
    // -1 and column 319, the last pixel of the row above; without the bias it would be row 0,
    // column -1.
    const int row = (relative + 320 * 1000) / 320 - 1000;
    const int column = relative - 320 * row;
    // The assertion returns from this helper only, at the first stray pixel; the calling test goes
    // on with its next case.
    ASSERT_TRUE(row >= box.top && row <= box.bottom && column >= box.left && column <= box.right)
        << name << " at (" << x << ", " << y << ") wrote column " << column << " row " << row;
  }
  // A draw that writes nothing would satisfy the box check, so at least one changed pixel is
  // required.
  EXPECT_GT(changed, 0) << name;
}

TEST_F(CatalogueTest, LogosAndPackChangeOnlyTheirBoxes) {
  ExpectInsideBox(rig, "GroupLogo", 84, 90, {0, 147, 0, 19},
                  [&] { video::DrawGroupLogo(rig.display, pictures, 84, 90); });
  ExpectInsideBox(rig, "TitleLogo", 78, 90, {0, 164, 0, 19},
                  [&] { video::DrawTitleLogo(rig.display, pictures, 78, 90); });
  // DrawPackSprite takes no position, so 89, 55 states where it is expected to place the picture.
  ExpectInsideBox(rig, "PackSprite", 89, 55, {0, 71, 0, 90}, [&] { video::DrawPackSprite(rig.display, pictures); });
}

TEST_F(CatalogueTest, FacesOnTheirPathsChangeOnlyTheirBoxesAndStayOnTheBuffer) {
  struct Case {
    const char* name;
    void (*select)(video::Pictures&);
    effects::OrbitPosition (*position)(double);
    void (*sprite)(effects::Orbit&, video::Display&, const video::Pictures&);
    Box box;
  } const cases[] = {
      {"FaceSprite1", video::SelectFaceSprite1, effects::OrbitPosition1, effects::OrbitSprite1, {0, 112, 0, 112}},
      {"FaceSprite2", video::SelectFaceSprite2, effects::OrbitPosition2, effects::OrbitSprite2, {0, 112, 0, 117}},
      {"FaceSprite3", video::SelectFaceSprite3, effects::OrbitPosition3, effects::OrbitSprite3, {0, 111, 1, 117}},
      {"FaceSprite4", video::SelectFaceSprite4, effects::OrbitPosition4, effects::OrbitSprite4, {0, 112, 0, 112}},
  };
  for (const Case& c : cases) {
    // The sprite functions receive the pictures as const, so the face must be made current before
    // the loop.
    c.select(pictures);
    // Every ninth call of a full turn, and the calls around the left column.
    for (int call = 0; call < 252; ++call) {
      const double a = call * effects::kOrbitAngleStep;
      const effects::OrbitPosition at = c.position(a);
      // Multiples of 9 give 28 evenly spaced calls; the others run only when x is 0 or less, where
      // the face touches or crosses the left edge.
      if (call % 9 != 0 && at.x > 0) continue;
      // A new orbit for each call starts at exactly the angle used for the expected position, so
      // no state from an earlier call can shift it.
      effects::Orbit orbit{a};
      ExpectInsideBox(rig, c.name, at.x, at.y, c.box, [&] { c.sprite(orbit, rig.display, pictures); });
    }
  }
  // At x = -1 the face's column 0 lands on column 319 of the row above.
  video::SelectFaceSprite2(pictures);
  video::ClearSurface(255, rig.frame());
  // The corner lies at offset 320 * 41 - 1 = 13119, which is row 40, column 319. The face's box
  // ends at column 112, which lands on screen column 111, so only wrapped pixels can reach column
  // 319.
  video::DrawPicture(-1, 41, pictures.current_picture, rig.frame(), 0, rig.display);
  int wrapped = 0;
  for (int row = 0; row < 200; ++row) wrapped += rig.frame()[row * 320 + 319] != 255;
  EXPECT_GT(wrapped, 0);
}

TEST_F(CatalogueTest, PalettePictureClearsTheBufferAndLoadsTheDemoPalette) {
  // A non-zero fill makes the later all-zero check show that the call itself cleared the buffer.
  video::ClearSurface(99, rig.frame());
  // Gives entry 255 a recognisable colour first; the last row of the table expects it unchanged,
  // so the load must stop at entry 254.
  video::WritePaletteEntry(rig.display, 255, 5, 6, 7);
  video::DrawPalettePicture(rig.display, pictures);
  EXPECT_TRUE(std::all_of(rig.frame().begin(), rig.frame().end(), [](uint8_t p) { return p == 0; }));
  struct Entry {
    uint8_t index;
    Rgb6 colour;
  } const entries[] = {
      {0, {0, 0, 0}},        {1, {1, 1, 0}},       {63, {63, 63, 0}},   {64, {0, 0, 0}},      {69, {21, 21, 21}},
      {79, {63, 63, 63}},    {81, {6, 4, 1}},      {87, {48, 30, 8}},   {88, {63, 63, 0}},    {95, {39, 6, 0}},
      {99, {12, 0, 0}},      {111, {63, 0, 0}},    {112, {0, 0, 0}},    {113, {3, 3, 4}},     {126, {44, 44, 58}},
      {127, {48, 48, 63}},   {128, {0, 0, 0}},     {134, {12, 12, 12}}, {158, {60, 60, 60}},  {159, {63, 63, 63}},
      {160, {0, 0, 0}},      {254, {0, 0, 0}},     {255, {5, 6, 7}},
  };
  for (const Entry& e : entries) EXPECT_EQ(rig.pc.ReadPalette(e.index), e.colour) << int(e.index);
}

TEST_F(CatalogueTest, PhotoLeavesItsTransparentPixelsAndItsPaletteBecomesTheTarget) {
  video::ClearSurface(255, rig.frame());
  video::DrawPhoto(rig.display, pictures);
  // Pixels still holding the fill value are the ones the photo skipped, so this fixes the exact
  // number of transparent pixels.
  EXPECT_EQ(std::count(rig.frame().begin(), rig.frame().end(), 255), 188);

  const auto before = rig.pc.Palette();
  video::DrawPhoto(rig.display, pictures);
  EXPECT_EQ(rig.pc.Palette(), before) << "DrawPhoto loads no palette";

  video::WritePaletteEntry(rig.display, 255, 5, 6, 7);
  video::DrawPhotoWithPalette(rig.display, pictures, fade_target);
  const assets::PictureBytes photo = assets::PhotoPicture();
  // A 256-colour PCX file ends with 256 RGB triples, 768 bytes, preceded by a marker byte of 12.
  const std::size_t block = photo.size() - 768;
  ASSERT_EQ(photo[block - 1], 12);
  for (int i = 0; i < 255; ++i) {
    // The file stores 8-bit components and the DAC takes 6 bits, so each is divided by 4 and
    // rounded down: 255 becomes 63.
    const Rgb6 expected{static_cast<uint8_t>(photo[block + 3 * i] / 4), static_cast<uint8_t>(photo[block + 3 * i + 1] / 4),
                        static_cast<uint8_t>(photo[block + 3 * i + 2] / 4)};
    ASSERT_EQ(rig.pc.ReadPalette(static_cast<uint8_t>(i)), expected) << i;
  }
  EXPECT_EQ(rig.pc.ReadPalette(255), (Rgb6{5, 6, 7}));
  // The whole palette is compared, so the target must also hold 5, 6, 7 at entry 255, a colour set
  // through the DAC and not taken from the photo.
  EXPECT_EQ(fade_target, rig.pc.Palette());
}

}  // namespace

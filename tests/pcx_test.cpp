// The PCX drawer: items, row ends, 16-bit destinations, transparency, the
// palette load, and pictures whose bytes end early.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "draw_support.h"
#include "video/pcx.h"

namespace {

constexpr uint8_t kBackground = 7;

struct PcxTest : ::testing::Test {
  PcxTest() { video::ClearSurface(kBackground, rig.frame()); }

  // The offsets that differ from the background, with their values.
  std::map<int, int> Changed() {
    std::map<int, int> changed;
    const video::Surface frame = rig.frame();
    for (int i = 0; i < video::kSurfaceBytes; ++i) {
      if (frame[i] != kBackground) changed[i] = frame[i];
    }
    return changed;
  }

  test_pcx::DisplayRig rig;
};

std::tuple<int, int, int> FilePalette(int i) { return {i, 252, 3}; }

TEST_F(PcxTest, ItemsAndRowEnds) {
  struct Case {
    const char* name;
    uint16_t width;
    uint16_t ymax;
    int16_t x, y;
    std::vector<uint8_t> items;
    std::map<int, int> changed;
  } const cases[] = {
      // A byte of 192 or more always starts a run, so a single transparent
      // pixel is the run 0xC1, 0xFF.
      {"literals around a transparent pixel", 4, 0, 0, 0, {1, 0xC1, 0xFF, 2, 3}, {{0, 1}, {2, 2}, {3, 3}}},
      {"run of 3 then a transparent pixel; next row 320 on",
       4, 1, 0, 0, {0xC3, 5, 0xC1, 0xFF, 0xC4, 6},
       {{0, 5}, {1, 5}, {2, 5}, {320, 6}, {321, 6}, {322, 6}, {323, 6}}},
      {"overshooting run: written whole, next row starts 321 on with its count at 0",
       4, 1, 0, 0, {0xC5, 9, 0xC4, 8},
       {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {321, 8}, {322, 8}, {323, 8}, {324, 8}}},
      {"zero-count run consumes two bytes", 4, 0, 0, 0, {0xC0, 9, 1, 2, 3, 4}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"run of 255 skips its count", 4, 0, 0, 0, {0xC3, 0xFF, 4}, {{3, 4}}},
      {"literal 191 is a pixel, 192 starts a run", 2, 0, 0, 0, {191, 0xC1, 200}, {{0, 191}, {1, 200}}},
      {"placed at (10, 2)", 2, 1, 10, 2, {1, 2, 3, 4}, {{650, 1}, {651, 2}, {970, 3}, {971, 4}}},
      {"at (-1, 0) the first pixel is offset 65535, off the surface", 4, 0, -1, 0, {1, 2, 3, 4},
       {{0, 2}, {1, 3}, {2, 4}}},
      {"at (-1, 1) the first pixel is the last of row 0", 2, 0, -1, 1, {1, 2}, {{319, 1}, {320, 2}}},
      {"rows past the last are not drawn", 2, 0, 0, 0, {1, 2, 3, 4}, {{0, 1}, {1, 2}}},
      {"a run across the bottom edge writes only on the surface", 4, 0, 0, 199, {0xC8, 3},
       {{63680, 3}, {63681, 3}, {63682, 3}, {63683, 3}, {63684, 3}, {63685, 3}, {63686, 3}, {63687, 3}}},
      {"a run past offset 64000 is dropped there", 4, 0, 316, 199, {0xC8, 3},
       {{63996, 3}, {63997, 3}, {63998, 3}, {63999, 3}}},
  };
  for (const Case& c : cases) {
    video::ClearSurface(kBackground, rig.frame());
    video::DrawPicture(c.x, c.y, test_pcx::Picture(c.width, c.ymax, c.items), rig.frame(), 0, rig.display);
    EXPECT_EQ(Changed(), c.changed) << c.name;
  }
}

TEST_F(PcxTest, RowCountTakesOnlyTheLowByteOfYmax) {
  // One pixel a row; rows land 320 apart, modulo 65536, dropped from 64000 on.
  struct Case {
    uint16_t ymax;
    int rows;
  } const cases[] = {{0, 1}, {199, 200}, {255, 256}, {300, 45}, {256, 1}};
  for (const Case& c : cases) {
    video::ClearSurface(kBackground, rig.frame());
    video::DrawPicture(0, 0, test_pcx::Picture(1, c.ymax, std::vector<uint8_t>(400, 1)), rig.frame(), 0,
                       rig.display);
    std::map<int, int> expected;
    for (int row = 0; row < c.rows; ++row) {
      const int offset = (row * 320) % 65536;
      if (offset < 64000) expected[offset] = 1;
    }
    EXPECT_EQ(Changed(), expected) << "Ymax " << c.ymax;
  }
}

TEST_F(PcxTest, WrongManufacturerOrVersionDrawsAndLoadsNothing) {
  for (const auto& [manufacturer, version] : {std::pair{10, 4}, std::pair{11, 5}, std::pair{0, 0}}) {
    std::vector<uint8_t> bytes = test_pcx::Header(2, 0, manufacturer, version);
    bytes.insert(bytes.end(), {1, 2});
    test_pcx::AppendPalette(bytes, FilePalette);
    video::WritePaletteEntry(rig.display, 0, 9, 9, 9);
    video::DrawPicture(0, 0, bytes, rig.frame(), 1, rig.display);
    EXPECT_TRUE(Changed().empty()) << manufacturer << "/" << version;
    EXPECT_EQ(video::ReadPaletteEntry(rig.display, 0), (platform::Rgb6{9, 9, 9}));
  }
}

TEST_F(PcxTest, PaletteLoadSetsEntries0To254DividedBy4) {
  // A literal 12 inside the image and padding after it: the marker is looked
  // for only after the last image item.
  std::vector<uint8_t> bytes = test_pcx::Picture(2, 0, {12, 12, 0, 5});
  test_pcx::AppendPalette(bytes, FilePalette);
  video::WritePaletteEntry(rig.display, 255, 1, 2, 3);
  video::DrawPicture(0, 0, bytes, rig.frame(), 1, rig.display);
  for (int i = 0; i < 255; ++i) {
    ASSERT_EQ(video::ReadPaletteEntry(rig.display, static_cast<uint8_t>(i)),
              (platform::Rgb6{static_cast<uint8_t>(i / 4), 63, 0}))
        << i;
  }
  EXPECT_EQ(video::ReadPaletteEntry(rig.display, 255), (platform::Rgb6{1, 2, 3}));
  EXPECT_EQ(Changed(), (std::map<int, int>{{0, 12}, {1, 12}}));
}

TEST_F(PcxTest, PaletteIsLoadedOnlyWhenTheFlagIsExactly1) {
  std::vector<uint8_t> bytes = test_pcx::Picture(1, 0, {1});
  test_pcx::AppendPalette(bytes, FilePalette);
  for (uint8_t flag : {0, 2, 255}) {
    const auto before = rig.pc.Palette();
    video::DrawPicture(0, 0, bytes, rig.frame(), flag, rig.display);
    EXPECT_EQ(rig.pc.Palette(), before) << int(flag);
    EXPECT_EQ(rig.frame()[0], 1) << int(flag);
  }
}

// Cut-short data is drawn as far as it goes; only complete palette entries
// load. The vectors are exactly the picture's size, so a read past the end
// shows under the address sanitizer.
TEST_F(PcxTest, PicturesThatEndEarlyStopAtTheirLastByte) {
  const std::vector<uint8_t> image = {1, 2, 3, 4};  // width 2, two rows
  auto with_palette_bytes = [&](std::size_t palette_bytes) {
    std::vector<uint8_t> bytes = test_pcx::Picture(2, 1, image);
    test_pcx::AppendPalette(bytes, FilePalette);
    bytes.resize(bytes.size() - 768 + palette_bytes);
    return bytes;
  };
  auto header_part = [](std::size_t size) {
    std::vector<uint8_t> bytes = test_pcx::Header(2, 1);
    bytes.resize(size);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::map<int, int> changed;
    int palette_entries_loaded;
  } const cases[] = {
      {"image ends inside its first row", test_pcx::Picture(2, 1, {1}), {{0, 1}}, 0},
      {"run byte without its value", test_pcx::Picture(2, 1, {1, 2, 3, 0xC1}), {{0, 1}, {1, 2}, {320, 3}}, 0},
      {"no marker after the image", test_pcx::Picture(2, 1, {1, 2, 3, 4, 0, 5}),
       {{0, 1}, {1, 2}, {320, 3}, {321, 4}}, 0},
      {"marker and nothing after it", with_palette_bytes(0), {{0, 1}, {1, 2}, {320, 3}, {321, 4}}, 0},
      {"ten entries and two bytes", with_palette_bytes(32), {{0, 1}, {1, 2}, {320, 3}, {321, 4}}, 10},
      {"all 256 entries but the last byte", with_palette_bytes(767), {{0, 1}, {1, 2}, {320, 3}, {321, 4}}, 255},
      {"header only", test_pcx::Header(2, 1), {}, 0},
      {"half a header", header_part(9), {}, 0},
      {"two bytes", {10, 5}, {}, 0},
      {"nothing", {}, {}, 0},
  };
  for (const Case& c : cases) {
    video::ClearSurface(kBackground, rig.frame());
    for (int i = 0; i < 256; ++i) video::WritePaletteEntry(rig.display, static_cast<uint8_t>(i), 33, 33, 33);
    video::DrawPicture(0, 0, c.bytes, rig.frame(), 1, rig.display);
    EXPECT_EQ(Changed(), c.changed) << c.name;
    int loaded = 0;
    while (loaded < 256 && rig.pc.ReadPalette(static_cast<uint8_t>(loaded)) != platform::Rgb6{33, 33, 33}) ++loaded;
    EXPECT_EQ(loaded, c.palette_entries_loaded) << c.name;
    for (int i = loaded; i < 256; ++i) {
      EXPECT_EQ(rig.pc.ReadPalette(static_cast<uint8_t>(i)), (platform::Rgb6{33, 33, 33})) << c.name << " " << i;
    }
  }
}

}  // namespace

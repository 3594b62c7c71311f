// The PCX drawer: items, row ends, 16-bit destinations, transparency, the
// palette load, and pictures whose bytes end early.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "assets/pictures.h"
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

// The drawing rules written out item by item, one pixel at a time, on a
// plain array: the yardstick for the drawer's quicker loops. It stops where
// the bytes end and yields the palette it would load (or none).
struct Reference {
  std::vector<uint8_t> surface;
  std::vector<platform::Rgb6> palette;  // the entries loaded, from 0 on
};

Reference ReferenceDraw(int x, int y, const std::vector<uint8_t>& bytes, std::vector<uint8_t> surface) {
  Reference out{std::move(surface), {}};
  if (bytes.size() < 2 || bytes[0] != 10 || bytes[1] != 5 || bytes.size() <= 128) return out;
  const int width = ((bytes[8] | (bytes[9] << 8)) + 1) % 65536;
  const int rows = bytes[10] + 1;
  int dest = ((320 * y + x) % 65536 + 65536) % 65536;
  auto put = [&](int colour) {
    if (dest < 64000 && colour != 255) out.surface[dest] = static_cast<uint8_t>(colour);
    dest = (dest + 1) % 65536;
  };
  std::size_t at = 128;
  int column = 0;
  int row = 0;
  while (row < rows && at < bytes.size()) {
    const int b = bytes[at++];
    if (b >= 192) {
      if (at >= bytes.size()) break;
      const int v = bytes[at++];
      for (int i = 0; i < b - 192; ++i) put(v);
      column = (column + b - 192) % 65536;
    } else {
      put(b);
      column = (column + 1) % 65536;
    }
    if (column >= width) {
      dest = (dest + 320 - width + 65536) % 65536;
      column = 0;
      ++row;
    }
  }
  while (at < bytes.size() && bytes[at] != 12) ++at;
  for (std::size_t p = at + 1; p + 3 <= bytes.size() && out.palette.size() < 255; p += 3) {
    out.palette.push_back({static_cast<uint8_t>(bytes[p] >> 2), static_cast<uint8_t>(bytes[p + 1] >> 2),
                           static_cast<uint8_t>(bytes[p + 2] >> 2)});
  }
  return out;
}

// Draws with both and compares every byte of the surface and every palette
// entry; the background is noise so that a stray or missing write shows.
// The surface sits in a larger block whose bytes past the end must stay.
struct DifferentialTest : ::testing::Test {
  static constexpr int kGuardBytes = 256;

  void ExpectSameAsReference(int16_t x, int16_t y, const std::vector<uint8_t>& bytes, const std::string& name) {
    std::vector<uint8_t> background(video::kSurfaceBytes + kGuardBytes);
    for (uint8_t& b : background) b = static_cast<uint8_t>(noise());
    Reference expected = ReferenceDraw(x, y, bytes, background);
    const platform::Rgb6 unset{1, 2, 3};
    for (int i = 0; i < 256; ++i) video::WritePaletteEntry(rig.display, static_cast<uint8_t>(i), 1, 2, 3);
    std::vector<uint8_t> block = background;
    video::DrawPicture(x, y, bytes, video::Surface(block.data(), video::kSurfaceBytes), 1, rig.display);

    const auto mismatch = std::mismatch(expected.surface.begin(), expected.surface.end(), block.begin());
    ASSERT_TRUE(mismatch.first == expected.surface.end())
        << name << " at (" << x << ", " << y << "): offset " << (mismatch.first - expected.surface.begin())
        << " is " << int(*mismatch.second) << ", expected " << int(*mismatch.first);
    for (int i = 0; i < 256; ++i) {
      const platform::Rgb6 want = i < static_cast<int>(expected.palette.size()) ? expected.palette[i] : unset;
      ASSERT_EQ(rig.pc.ReadPalette(static_cast<uint8_t>(i)), want) << name << " palette entry " << i;
    }
  }

  test_pcx::DisplayRig rig;
  std::mt19937 noise{20240611};
};

std::vector<std::pair<const char*, assets::PictureBytes>> ShippedPictures() {
  return {{"photo", assets::PhotoPicture()},   {"group logo", assets::GroupLogo()}, {"title logo", assets::TitleLogo()},
          {"palette", assets::PalettePicture()}, {"face 1", assets::FaceSprite1()},   {"face 2", assets::FaceSprite2()},
          {"face 3", assets::FaceSprite3()},   {"face 4", assets::FaceSprite4()},   {"pack", assets::PackSprite()}};
}

TEST_F(DifferentialTest, ShippedPicturesAtEdgesAndWrappingPositions) {
  // Left and right edges, rows that run off the bottom, offsets that wrap
  // past 65535 back onto the top, and negative rows.
  const int16_t xs[] = {-1, 0, 1, 5, 63, 100, 207, 250, 319, 320, -320, 32767, -32768};
  const int16_t ys[] = {0, 1, 12, 90, 150, 198, 199, 204, 205, -1, -200};
  for (const auto& [name, picture] : ShippedPictures()) {
    const std::vector<uint8_t> bytes(picture.begin(), picture.end());
    for (int16_t x : xs) {
      for (int16_t y : ys) ExpectSameAsReference(x, y, bytes, name);
    }
  }
}

TEST_F(DifferentialTest, ShippedPicturesCutShort) {
  // Cuts inside the image (some land between a run byte and its value),
  // in the palette block and just before its end.
  std::mt19937 cuts{7};
  for (const auto& [name, picture] : ShippedPictures()) {
    std::vector<std::size_t> sizes = {129, 130, 131, 136, 137, picture.size() - 769, picture.size() - 768,
                                      picture.size() - 767, picture.size() - 1};
    for (int i = 0; i < 40; ++i) sizes.push_back(129 + cuts() % (picture.size() - 129));
    for (std::size_t size : sizes) {
      const std::vector<uint8_t> bytes(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(size));
      ExpectSameAsReference(static_cast<int16_t>(cuts() % 208) - 1, static_cast<int16_t>(cuts() % 100), bytes,
                            std::string(name) + " cut to " + std::to_string(size));
    }
  }
}

TEST_F(DifferentialTest, RandomPictures) {
  // Widths narrow and wider than the screen, the 16-bit width 0 (Xmax
  // 65535), long and zero-count runs, transparent runs, literals next to
  // run bytes, and data that may end anywhere.
  std::mt19937 make{99};
  const uint16_t widths[] = {1, 2, 3, 7, 8, 9, 64, 200, 319, 320, 321, 400, 1000, 0};
  for (int n = 0; n < 600; ++n) {
    const uint16_t width = widths[make() % std::size(widths)];
    const auto ymax = static_cast<uint16_t>(make() % 300);
    std::vector<uint8_t> items;
    const std::size_t length = make() % 3000;
    while (items.size() < length) {
      const unsigned kind = make() % 8;
      if (kind < 4) {
        items.push_back(static_cast<uint8_t>(make() % 192));
      } else {
        items.push_back(static_cast<uint8_t>(192 + (kind == 4 ? 63 : make() % 64)));
        items.push_back(static_cast<uint8_t>(kind == 5 ? 255 : make() % 256));
      }
    }
    std::vector<uint8_t> bytes = test_pcx::Picture(width, ymax, items);
    if (make() % 2) test_pcx::AppendPalette(bytes, [](int i) { return std::tuple{i, 255 - i, i / 2}; });
    bytes.resize(bytes.size() - make() % 20);
    const auto x = static_cast<int16_t>(static_cast<int>(make() % 700) - 350);
    const auto y = static_cast<int16_t>(static_cast<int>(make() % 260) - 30);
    ExpectSameAsReference(x, y, bytes, "random picture " + std::to_string(n));
  }
}

}  // namespace

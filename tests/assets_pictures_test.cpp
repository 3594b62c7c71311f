// Checks the embedded pictures as the program receives them: PCX header, 320×200 canvas, visible
// box, palette indices, the demo palette and the photograph's transparent pixels and key colours.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "assets/demo_palette.h"
#include "assets/pictures.h"

namespace {

// Reads embedded PCX pictures with a small decoder of its own and holds the results against a
// table of expected boxes and index ranges. The table drives the header, box and palette tests;
// the decoder hands back pixels and an 8-bit palette, or nothing and an error text, so the tests
// assert on it before touching a pixel. Index 255 counts as a hole in the picture, not as a
// colour. The closing test decodes nothing and compares addresses only.
constexpr int kWidth = 320, kHeight = 200;

struct Decoded {
  std::vector<uint8_t> pixels;                     // 320 × 200
  std::array<std::array<uint8_t, 3>, 256> palette;  // 8-bit components
};

// Little-endian: bytes 0x3F, 0x01 give 0x013F = 319. The caller must know that offset + 1 lies
// inside the picture.
int Word(assets::PictureBytes b, size_t offset) { return b[offset] | (b[offset + 1] << 8); }

// A plain PCX reader: each line must decode to exactly 320 pixels, no run crossing its end,
// and the 0x0C marker with 768 palette bytes must follow the last line directly.
std::optional<Decoded> Decode(assets::PictureBytes b, std::string& error) {
  Decoded d;
  // The PCX header takes 128 bytes; the run-length data starts right after it.
  size_t at = 128;
  for (int y = 0; y < kHeight; ++y) {
    int x = 0;
    while (x < kWidth) {
      // The comma operator stores the message in `error` first and then returns the empty
      // optional.
      if (at >= b.size()) return error = "data ends in row " + std::to_string(y), std::nullopt;
      int count = 1;
      uint8_t value = b[at++];
      // Two set top bits mark a run: the low six bits are its length and the next byte its value,
      // so 0xC5 0x07 is five pixels of 7. A single pixel of 192 or more therefore needs two bytes,
      // as 0xC1 0xFF for one 255.
      if (value >= 192) {
        count = value & 63;
        value = b[at++];
      }
      // Tested before the insert, so each row adds exactly 320 pixels and y * kWidth + x finds the
      // right one. At x = 318 a run of 3 fails.
      if (x + count > kWidth) return error = "run crosses the end of row " + std::to_string(y), std::nullopt;
      d.pixels.insert(d.pixels.end(), count, value);
      x += count;
    }
  }
  // 769 is the marker plus 256 entries of 3 bytes. The size is compared first, so b[at] is read
  // only when it exists; a gap before the marker or bytes after the palette fail.
  if (b.size() != at + 769 || b[at] != 0x0C) return error = "palette block misplaced", std::nullopt;
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) d.palette[i][c] = b[at + 1 + 3 * i + c];
  return d;
}

// Both ends are included; {29, 29} allows the one index.
struct Range {
  int first, last;
};

struct Case {
  const char* name;
  assets::PictureBytes bytes;
  // The box's edges are inclusive: left 0 and right 147 make 148 columns.
  int left, top, right, bottom;
  // Indices visible pixels may have; 255 is skipped before the lookup and needs no range.
  std::vector<Range> indices;
};

std::vector<Case> Cases() {
  return {
      {"photo", assets::PhotoPicture(), 0, 0, 319, 199, {{0, 254}}},
      {"group logo", assets::GroupLogo(), 0, 0, 147, 19, {{134, 155}}},
      {"title logo", assets::TitleLogo(), 0, 0, 164, 19, {{134, 155}}},
      {"palette", assets::PalettePicture(), 0, 0, 319, 199, {{0, 0}}},
      {"face 1", assets::FaceSprite1(), 0, 0, 112, 112, {{0, 0}, {29, 29}, {37, 63}}},
      {"face 2", assets::FaceSprite2(), 0, 0, 112, 117,
       {{0, 0}, {29, 29}, {37, 63}, {66, 69}, {76, 79}, {84, 87}, {91, 95}}},
      {"face 3", assets::FaceSprite3(), 0, 1, 111, 117,
       {{0, 1}, {3, 3}, {6, 6}, {8, 8}, {29, 29}, {37, 63}, {65, 69}, {76, 79}, {81, 87},
        {91, 95}, {99, 99}, {113, 113}, {129, 129}, {131, 131}, {133, 133}}},
      {"face 4", assets::FaceSprite4(), 0, 0, 112, 112,
       {{0, 1}, {21, 21}, {26, 26}, {28, 29}, {33, 33}, {37, 63}, {65, 67}, {70, 70}, {73, 73},
        {113, 113}, {129, 129}, {131, 131}, {133, 133}, {135, 135}, {137, 137}, {143, 143}}},
      {"pack", assets::PackSprite(), 0, 0, 71, 90,
       {{0, 0}, {68, 68}, {72, 72}, {74, 74}, {76, 79}, {91, 95}, {99, 100}, {106, 106}, {108, 108}}},
  };
}

bool Allowed(const std::vector<Range>& ranges, int index) {
  for (const Range& r : ranges)
    if (index >= r.first && index <= r.last) return true;
  return false;
}

TEST(AssetsPictures, HeadersDescribeA320By200PcxVersion5) {
  for (const Case& c : Cases()) {
    // Comes before the header reads below, which index the bytes directly.
    ASSERT_GT(c.bytes.size(), 128u + 769u) << c.name;
    const assets::PictureBytes b = c.bytes;
    EXPECT_EQ(b[0], 10) << c.name;
    EXPECT_EQ(b[1], 5) << c.name;
    EXPECT_EQ(b[2], 1) << c.name;
    EXPECT_EQ(b[3], 8) << c.name;
    EXPECT_EQ(Word(b, 4), 0) << c.name;
    EXPECT_EQ(Word(b, 6), 0) << c.name;
    // The header stores the last column and row, not the size: 319 for a width of 320.
    EXPECT_EQ(Word(b, 8), 319) << c.name;
    EXPECT_EQ(Word(b, 10), 199) << c.name;
    // One plane of 320 bytes per line means a decoded line holds only pixels, as Decode expects.
    EXPECT_EQ(b[65], 1) << c.name;
    EXPECT_EQ(Word(b, 66), 320) << c.name;
  }
}

TEST(AssetsPictures, VisibleBoxAndIndicesMatchTheCatalogue) {
  for (const Case& c : Cases()) {
    std::string error;
    const std::optional<Decoded> d = Decode(c.bytes, error);
    ASSERT_TRUE(d) << c.name << ": " << error;
    // Inverted start values let the first visible pixel set all four edges. A picture with none
    // keeps 320, 200, -1, -1 and fails the comparison.
    int left = kWidth, top = kHeight, right = -1, bottom = -1, stray = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int index = d->pixels[y * kWidth + x];
        if (index == 255) continue;
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
        // Counts each disallowed pixel but reports only the first, so a bad picture gives one
        // position and a total.
        if (!Allowed(c.indices, index) && stray++ == 0)
          ADD_FAILURE() << c.name << ": index " << index << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(stray, 0) << c.name;
    EXPECT_EQ(std::vector<int>({left, top, right, bottom}),
              std::vector<int>({c.left, c.top, c.right, c.bottom}))
        << c.name;
  }
}

TEST(AssetsPictures, AllButThePhotoCarryTheDemoPalette) {
  for (const Case& c : Cases()) {
    // Recognises the photo by its address, not by its content.
    if (c.bytes.data() == assets::PhotoPicture().data()) continue;
    std::string error;
    const std::optional<Decoded> d = Decode(c.bytes, error);
    ASSERT_TRUE(d) << c.name << ": " << error;
    for (int i = 0; i < 256; ++i) {
      const platform::Rgb6 e = assets::kDemoPalette[i];
      // Demo palette components have 6 bits, and the file holds them times 4: 63 becomes 252, not
      // 255.
      EXPECT_EQ(d->palette[i], (std::array<uint8_t, 3>{uint8_t(e.red * 4), uint8_t(e.green * 4),
                                                         uint8_t(e.blue * 4)}))
          << c.name << " entry " << i;
    }
  }
}

// The logos' chrome: the darkest grey (134) is the rim facing away from the light, at most 15 % of
// a logo's pixels (a heavier outline reads as mud at 1x); the light greys carry the highlights, and
// the glints are crisp crosses of the brightest grey (155), two or more a logo.
TEST(AssetsPictures, LogosKeepTheDarkestGreyToTheRimAndShowCrispGlints) {
  for (const auto& [name, bytes] :
       {std::pair{"group logo", assets::GroupLogo()}, std::pair{"title logo", assets::TitleLogo()}}) {
    std::string error;
    const std::optional<Decoded> d = Decode(bytes, error);
    ASSERT_TRUE(d) << name << ": " << error;
    int opaque = 0, darkest = 0, light = 0, crosses = 0;
    const auto at = [&](int x, int y) {
      return x < 0 || y < 0 || x >= kWidth || y >= kHeight ? 255 : d->pixels[y * kWidth + x];
    };
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int index = at(x, y);
        if (index == 255) continue;
        ++opaque;
        darkest += index == 134;
        light += index >= 148;
        // A cross, not a patch: its four neighbours of it and no diagonal one.
        const bool arms = at(x - 1, y) == 155 && at(x + 1, y) == 155 && at(x, y - 1) == 155 && at(x, y + 1) == 155;
        const bool corners =
            at(x - 1, y - 1) == 155 || at(x + 1, y - 1) == 155 || at(x - 1, y + 1) == 155 || at(x + 1, y + 1) == 155;
        crosses += index == 155 && arms && !corners;
      }
    }
    ASSERT_GT(opaque, 0) << name;
    EXPECT_LE(darkest, 0.15 * opaque) << name;
    EXPECT_GE(light, 0.25 * opaque) << name;
    EXPECT_GE(crosses, 2) << name << ": glint centres";
  }
}

// Each face is a lit sphere, not a flat disc: its brightest yellow (63) is a highlight in the upper
// left quarter only, standing at least 13 steps above the middle of the face (the mean yellow within
// a third of the radius of the centre, 56, 56).
TEST(AssetsPictures, FacesCarryAHighlightAboveTheirMiddle) {
  const std::array faces{std::pair{"face 1", assets::FaceSprite1()}, std::pair{"face 2", assets::FaceSprite2()},
                         std::pair{"face 3", assets::FaceSprite3()}, std::pair{"face 4", assets::FaceSprite4()}};
  for (const auto& [name, bytes] : faces) {
    std::string error;
    const std::optional<Decoded> d = Decode(bytes, error);
    ASSERT_TRUE(d) << name << ": " << error;
    int brightest = 0, outside_upper_left = 0, middle = 0, middle_sum = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int index = d->pixels[y * kWidth + x];
        if (index == 63) {
          ++brightest;
          outside_upper_left += x >= 56 || y >= 56;
        }
        if (index >= 37 && index <= 63 && std::hypot(x - 56, y - 56) < 56 / 3.0) {
          ++middle;
          middle_sum += index;
        }
      }
    }
    ASSERT_GT(middle, 0) << name;
    EXPECT_GT(brightest, 0) << name;
    EXPECT_EQ(outside_upper_left, 0) << name;
    EXPECT_GE(63.0 - static_cast<double>(middle_sum) / middle, 13.0) << name;
  }
}

TEST(AssetsPictures, PalettePictureIsAllIndexZeroWithTheRampsItIsNamedFor) {
  std::string error;
  const std::optional<Decoded> d = Decode(assets::PalettePicture(), error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(std::count(d->pixels.begin(), d->pixels.end(), 0), kWidth * kHeight);
  // A few entries straight from the ramp table, in the file's 8-bit form.
  struct Entry {
    int index;
    std::array<uint8_t, 3> rgb;
  };
  for (const Entry& e : std::vector<Entry>{{0, {0, 0, 0}},      {63, {252, 252, 0}},
                                          {69, {84, 84, 84}},   {85, {136, 84, 20}},
                                          {95, {156, 24, 0}},   {101, {84, 0, 0}},
                                          {127, {192, 192, 252}}, {158, {240, 240, 240}},
                                          {159, {252, 252, 252}}, {160, {0, 0, 0}},
                                          {255, {0, 0, 0}}}) {
    EXPECT_EQ(d->palette[e.index], e.rgb) << "entry " << e.index;
  }
}

TEST(AssetsPictures, PhotoHas188HolesDarkGreyZeroWhite159AndADarkCreditsArea) {
  std::string error;
  const std::optional<Decoded> d = Decode(assets::PhotoPicture(), error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(std::count(d->pixels.begin(), d->pixels.end(), 255), 188);
  const auto dark = d->palette[0];
  EXPECT_LE(std::max({dark[0], dark[1], dark[2]}), 32);
  // A small spread between the components makes the dark colour a grey: (30, 28, 27) passes, (30,
  // 20, 20) does not.
  EXPECT_LE(std::max({dark[0], dark[1], dark[2]}) - std::min({dark[0], dark[1], dark[2]}), 4);
  for (int c = 0; c < 3; ++c) EXPECT_GE(d->palette[159][c], 252) << "white component " << c;
  // The credits are written in white at row 96, columns 128..200: the picture there must be dark.
  double sum = 0;
  int count = 0;
  for (int y = 96; y < 104; ++y) {
    for (int x = 128; x <= 200; ++x, ++count) {
      // A hole is measured as colour 0.
      const auto& e = d->palette[d->pixels[y * kWidth + x] == 255 ? 0 : d->pixels[y * kWidth + x]];
      // The weights add up to 1, so the average stays on the 0 to 255 scale.
      sum += 0.3 * e[0] + 0.59 * e[1] + 0.11 * e[2];
    }
  }
  EXPECT_LT(sum / count, 80.0);
}

// Relative luminance of an 8-bit sRGB colour.
double Luminance(const std::array<uint8_t, 3>& rgb) {
  double out = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) {
    const double v = rgb[c] / 255.0;
    // Undoes the sRGB curve, which is linear near black; black gives 0 and full white 1.
    out += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return out;
}

// The credit words cover columns 128..199 and rows 96..103 and shake by a pixel either way: every
// pixel that can lie under or beside a stroke must leave white readable (4.5:1 or better).
TEST(AssetsPictures, WhiteCreditsReadOnThePhotographWhereverTheyShake) {
  std::string error;
  const std::optional<Decoded> d = Decode(assets::PhotoPicture(), error);
  ASSERT_TRUE(d) << error;
  const double white = Luminance(d->palette[159]);
  double worst = 1e9;
  // Two pixels beyond the words on each side, one for the shake and one for the neighbour of a
  // stroke: rows 96 - 2 to 103 + 2, columns 126 to 201.
  for (int y = 94; y <= 105; ++y) {
    for (int x = 126; x <= 201; ++x) {
      const int index = d->pixels[y * kWidth + x];
      // Contrast ratio with white as the lighter colour. With white at 1, a background luminance
      // of 0.18 gives 1.05 / 0.23 = 4.57 and passes; 0.19 gives 4.38 and fails.
      const double ratio = (white + 0.05) / (Luminance(d->palette[index == 255 ? 0 : index]) + 0.05);
      // `worst` is updated only afterwards, so just the first pixel below 4.5 is reported.
      if (ratio < 4.5 && worst >= 4.5) ADD_FAILURE() << "ratio " << ratio << " at " << x << "," << y;
      worst = std::min(worst, ratio);
    }
  }
  EXPECT_GE(worst, 4.5);
}

TEST(AssetsPictures, GroupsLieBackToBack) {
  const std::vector<std::vector<assets::PictureBytes>> groups = {
      {assets::GroupLogo(), assets::TitleLogo(), assets::PalettePicture()},
      {assets::FaceSprite1(), assets::FaceSprite2(), assets::FaceSprite3(), assets::FaceSprite4(),
       assets::PackSprite()},
  };
  // Each member must begin at the address where the one before it ends, so even one padding byte
  // between them fails.
  for (const auto& group : groups)
    for (size_t i = 1; i < group.size(); ++i)
      EXPECT_EQ(group[i - 1].data() + group[i - 1].size(), group[i].data()) << "member " << i;
}

}  // namespace

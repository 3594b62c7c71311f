// The demo palette: the ramps every scene before the finale is drawn with, in 6-bit DAC values.
// The palette picture carries it (each value times four); the sprites and logos are drawn in its ramps.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/rgb6.h"

namespace assets {

using DemoPaletteTable = std::array<platform::Rgb6, 256>;

namespace demo_palette_detail {

// Grey levels of the 16-entry ramps at 64..79 and the red ramp at 96..111.
constexpr std::array<uint8_t, 16> kSixteenSteps = {0,  4,  8,  12, 16, 21, 25, 29,
                                                   33, 37, 42, 46, 50, 54, 58, 63};
// red, green, blue
constexpr std::array<platform::Rgb6, 8> kBrown = {{
    {0, 0, 0}, {6, 4, 1}, {13, 8, 2}, {20, 12, 3}, {27, 17, 4}, {34, 21, 5}, {41, 25, 6}, {48, 30, 8},
}};
constexpr std::array<platform::Rgb6, 8> kYellowToRed = {{
    {63, 63, 0}, {60, 55, 0}, {57, 47, 0}, {53, 39, 0}, {50, 31, 0}, {46, 23, 0}, {43, 15, 0}, {39, 6, 0},
}};
constexpr std::array<platform::Rgb6, 16> kBlueGrey = {{
    {0, 0, 0},    {3, 3, 4},    {6, 6, 8},    {9, 9, 12},   {12, 12, 16}, {16, 16, 21},
    {19, 19, 25}, {22, 22, 29}, {25, 25, 33}, {28, 28, 37}, {32, 32, 42}, {35, 35, 46},
    {38, 38, 50}, {41, 41, 54}, {44, 44, 58}, {48, 48, 63},
}};

constexpr DemoPaletteTable Build() {
  DemoPaletteTable p{};
  for (int i = 0; i < 64; ++i) p[i] = {uint8_t(i), uint8_t(i), 0};  // black to yellow
  for (int i = 0; i < 16; ++i) {
    const uint8_t v = kSixteenSteps[i];
    p[64 + i] = {v, v, v};    // grey
    p[96 + i] = {v, 0, 0};    // red
    p[112 + i] = kBlueGrey[i];
  }
  for (int i = 0; i < 8; ++i) {
    p[80 + i] = kBrown[i];
    p[88 + i] = kYellowToRed[i];
  }
  for (int i = 0; i < 31; ++i) p[128 + i] = {uint8_t(2 * i), uint8_t(2 * i), uint8_t(2 * i)};
  p[159] = {63, 63, 63};  // the text colour
  return p;                 // 160..255 stay black
}

}  // namespace demo_palette_detail

constexpr DemoPaletteTable kDemoPalette = demo_palette_detail::Build();

static_assert(kDemoPalette[63].red == 63 && kDemoPalette[63].blue == 0);
static_assert(kDemoPalette[79].green == 63 && kDemoPalette[111].red == 63);
static_assert(kDemoPalette[158].blue == 60 && kDemoPalette[159].blue == 63);

}  // namespace assets

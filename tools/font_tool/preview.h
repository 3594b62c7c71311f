// Preview pictures of the fonts, written as PNG files to look at.
#pragma once

#include <string>
#include <vector>

#include "tools/font_tool/font_source.h"

namespace fonts {

// The 256 glyphs as a 16×16 grid, light grey on black, scaled up.
bool WriteGlyphGrid(const Font& font, int scale, const std::string& path);

// Lines of code page 437 text drawn in white over a dark starfield at
// 320 pixels wide, `gap` rows apart, scaled up (each pixel scale wide and
// scale × 6 / 5 tall when `monitor_aspect`, as on a 4:3 screen).
struct SheetLayout {
  int gap = 0;
  int scale = 3;
  bool monitor_aspect = false;
};
bool WriteTextSheet(const Font& font, const std::vector<std::string>& lines, SheetLayout layout,
                    const std::string& path);

}  // namespace fonts

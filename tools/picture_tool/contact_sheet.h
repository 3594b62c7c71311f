// The contact sheet: every picture with the palette it is shown with, and the demo font.
#pragma once

#include <string>
#include <vector>

#include "tools/picture_tool/canvas.h"
#include "tools/picture_tool/image_io.h"

namespace picture_tool {

struct SheetEntry {
  std::string file;
  Canvas canvas;
};

// Each canvas at twice its size, rows stretched 1.2 times as a 4:3 screen shows them.
// font_path may name a missing file; the font row is then left out.
RgbImage ContactSheet(const std::vector<SheetEntry>& entries, const std::string& font_path);

// One picture, scaled up the same way, for a closer look.
RgbImage PictureView(const Canvas& canvas, int scale);

}  // namespace picture_tool

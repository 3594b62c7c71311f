// The chrome logo lettering: letters read from a polygon description, shaded like polished metal.
#pragma once

#include <string>

#include "tools/picture_tool/canvas.h"

namespace picture_tool {

// Draws `word` from the lettering file into the named picture's box, starting at its left edge.
Canvas DrawLogo(const std::string& lettering_path, const std::string& word, std::string_view file);

}  // namespace picture_tool

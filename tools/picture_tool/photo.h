// The finale's photograph: cropped to 4:3, darkened behind the credits, quantised to 255 colours.
#pragma once

#include <string>

#include "tools/picture_tool/canvas.h"

namespace picture_tool {

Canvas DrawPhoto(const std::string& png_path);

}  // namespace picture_tool

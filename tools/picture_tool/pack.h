// The cigarette pack sprite: a red flip-top box, lid open, three cigarettes showing.
#pragma once

#include "tools/picture_tool/canvas.h"

namespace picture_tool {

Canvas DrawPack();

}  // namespace picture_tool

// The four smiley sprites, drawn as lit spheres in the demo palette's yellow ramp.
#pragma once

#include "tools/picture_tool/canvas.h"

namespace picture_tool {

Canvas DrawFace1();  // plain smiley
Canvas DrawFace2();  // with a cigarette in the corner of the mouth
Canvas DrawFace3();  // with round dark glasses and the cigarette
Canvas DrawFace4();  // with large dark almond eyes

}  // namespace picture_tool

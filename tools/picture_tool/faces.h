// The four smiley sprites, drawn as lit spheres in the demo palette's yellow ramp.
#pragma once

#include "tools/picture_tool/canvas.h"
#include "tools/picture_tool/image_io.h"

namespace picture_tool {

Canvas DrawFace1();  // plain smiley
Canvas DrawFace2();  // with a cigarette in the corner of the mouth
Canvas DrawFace3();  // with round dark glasses and the cigarette
Canvas DrawFace4();  // with large dark almond eyes

// The plain smiley as a desktop icon, size × size in true colour with alpha: the same sphere and
// features drawn at the icon's own resolution (the black rim stays 1.3 pixels wide at every size),
// each pixel the average of 8×8 samples, a 1/32 margin around it.
RgbaImage DrawFaceIcon(int size);

}  // namespace picture_tool

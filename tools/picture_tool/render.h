// Drawing by sampling: a shader says, for a point of the canvas, whether it is inside the picture and
// its colour; the renderer averages 4×4 samples a pixel and picks the nearest allowed palette entry.
#pragma once

#include <functional>

#include "tools/picture_tool/canvas.h"
#include "tools/picture_tool/catalogue.h"

namespace picture_tool {

struct Colour {
  double red, green, blue;  // 6-bit DAC units, 0..63
};

Colour Mix(Colour a, Colour b, double t);
Colour Grey(double level);
Colour Yellow(double level);

struct Sample {
  bool inside;
  Colour colour;
  // The palette range [first, last] the pixel keeps to when its centre lands here, so that an
  // edge blended towards black stays in its own ramp instead of picking a look-alike.
  int first_index = 0, last_index = 255;
  // A smooth shading (a lit sphere) rather than a flat or an edge: a pixel whose samples are all
  // smooth is dithered between the two neighbouring steps its colour lies between.
  bool smooth = false;
};

// x and y in canvas pixels; pixel (i, j) covers [i, i+1) × [j, j+1).
using Shader = std::function<Sample(double x, double y)>;

struct RenderOptions {
  Colour edge{0, 0, 0};   // what samples outside the silhouette count as on its rim
  double dither = 0.0;    // ordered-dither strength, as a fraction of the brightness
};

// A pixel is opaque when its centre is inside; only pixels of the entry's box are drawn.
void Render(Canvas& canvas, const PictureSpec& entry, const Shader& shader,
            const RenderOptions& options = {});

int NearestIndex(const std::vector<int>& indices, Colour colour);

// Ordered (Bayer 4×4) dither between the two entries of `indices` the colour lies between.
int DitheredIndex(const std::vector<int>& indices, Colour colour, int x, int y);

}  // namespace picture_tool

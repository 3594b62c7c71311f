// Drum sounds, rendered at the playback rate of note A-3.
#pragma once

#include "synth.h"

namespace composer {

Signal RenderKick();
Signal RenderSnare();
Signal RenderClap();
Signal RenderHat(double length_s);
Signal RenderHit();
Signal RenderTom();

}  // namespace composer

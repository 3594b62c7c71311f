// Drum sounds, rendered at the playback rate of note A-3 unless a lower
// rate is asked for (a sample with little treble, played on a lower note).
#pragma once

#include "synth.h"

namespace composer {

Signal RenderKick(double rate_hz = kDrumRate);
Signal RenderSnare();
Signal RenderClap();
Signal RenderHat(double length_s);
Signal RenderHit(double rate_hz = kDrumRate);
Signal RenderTom(double rate_hz = kDrumRate);

}  // namespace composer

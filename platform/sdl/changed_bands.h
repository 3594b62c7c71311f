// What changed between two pictures of the same size, as a few bands of
// rows with the columns that changed in them, and the window area that
// shows such a band: a window paints only what changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sdl/scaler.h"

namespace platform {

// Source rows [top, bottom) and columns [left, right).
struct SourceBand {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  bool operator==(const SourceBand&) const = default;
};

// Each window update costs a call and a copy in the display server, so
// changed rows join one band when they are close, and the closest bands
// merge until no more than this many are left.
inline constexpr int kMostBands = 4;
inline constexpr int kJoinedGapRows = 8;

// The bands where `after` differs from `before` (row-major, `width` a row),
// top to bottom; empty when nothing changed.
std::vector<SourceBand> ChangedBands(std::span<const uint8_t> before, std::span<const uint8_t> after, int width);

// Changed pixels closer than this on a row are painted as one span.
inline constexpr int kJoinedGapColumns = 8;

// Over a window that shows `shown`, paints the spans where `next` differs
// from it as ScaleIndexed would paint them (the stars of a frame change a
// few pixels on most rows), brings `shown` up to `next`, and yields the
// bands that changed, as ChangedBands would.
std::vector<SourceBand> PaintChanges(std::span<uint8_t> shown, std::span<const uint8_t> next, const ScaleMap& map,
                                     const std::array<uint32_t, 256>& colours, WindowPixels window);

// The window rectangle that shows a band, for the display server to copy;
// empty when no window pixel shows it.
PixelRect BandWindowRect(const ScaleMap& map, const SourceBand& band);

}  // namespace platform

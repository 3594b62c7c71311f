// Where the adapter's picture goes in a window: the largest 4:3 rectangle
// that fits, and the whole multiple of the adapter's pixels that "sharp"
// scaling draws first, before one smoothing pass to that rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The largest 4:3 rectangle that fits a window of this size, centred; the
// rest of the window is black bars. Empty for an empty window.
constexpr PixelRect LetterboxRect(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return {};
  PixelRect rect;
  if (int64_t{window_width} * 3 >= int64_t{window_height} * 4) {
    rect.height = window_height;
    rect.width = std::min(window_width, static_cast<int>((int64_t{window_height} * 4 + 1) / 3));
  } else {
    rect.width = window_width;
    rect.height = std::min(window_height, static_cast<int>((int64_t{window_width} * 3 + 2) / 4));
  }
  rect.x = (window_width - rect.width) / 2;
  rect.y = (window_height - rect.height) / 2;
  return rect;
}

// The largest whole multiple of a source that fits in `picture` both ways,
// at least 1: every source pixel becomes a square of that many pixels
// before the smoothing pass stretches the whole to the picture.
constexpr int WholeMultiple(int source_width, int source_height, const PixelRect& picture) {
  if (source_width <= 0 || source_height <= 0) return 1;
  return std::max(1, std::min(picture.width / source_width, picture.height / source_height));
}

}  // namespace platform

// Turns the adapter's picture into window pixels: the 4:3 letterbox and the
// nearest-neighbour scaler.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>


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
PixelRect LetterboxRect(int window_width, int window_height);

// The source row and column that each window row and column of the picture
// shows. Built once per window size and source size.
struct ScaleMap {
  int source_width = 0;
  int source_height = 0;
  int window_width = 0;
  int window_height = 0;
  PixelRect picture;
  std::vector<uint16_t> source_column;  // per picture column
  std::vector<uint16_t> source_row;     // per picture row
  std::vector<uint16_t> column_run;     // per source column: picture columns showing it
};

ScaleMap BuildScaleMap(int source_width, int source_height, int window_width, int window_height);

// 32-bit window pixels: `pitch_pixels` apart from row to row.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  int pitch_pixels = 0;
};

// Paints an indexed source image through `colours` into the window, and the
// bars around it in `black`. Rows that repeat a source row are copied.
void ScaleIndexed(std::span<const uint8_t> source, const ScaleMap& map, const std::array<uint32_t, 256>& colours,
                  uint32_t black, WindowPixels window);

}  // namespace platform

// Turns the monitor's picture into window pixels for the window surface:
// the 4:3 letterbox, nearest-neighbour scaling, and the painting of only
// the spans that changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/monitor.h"
#include "platform/core/picture_fit.h"

namespace platform {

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
  // The first picture column (row) showing each source column (row), and
  // one more entry: the picture's width (height).
  std::vector<uint16_t> column_start;
  std::vector<uint16_t> row_start;
};

ScaleMap BuildScaleMap(int source_width, int source_height, int window_width, int window_height);

// 32-bit window pixels: `pitch_pixels` apart from row to row.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  int pitch_pixels = 0;
};

// Paints the source picture (source_width × source_height, row after row)
// into the window, and the bars around it in `black`. Rows that repeat a
// source row are copied.
void ScaleFrame(std::span<const uint32_t> source, const ScaleMap& map, uint32_t black, WindowPixels window);

// Over a window that shows an earlier picture, paints the spans of the
// source that changed since, as ScaleFrame would paint them.
void PaintSpans(std::span<const uint32_t> source, std::span<const RowSpan> spans, const ScaleMap& map,
                WindowPixels window);

// The window rectangle that shows a band, for the display server to copy;
// empty when no window pixel shows it.
PixelRect BandWindowRect(const ScaleMap& map, const SourceBand& band);

}  // namespace platform

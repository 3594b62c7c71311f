// The nearest-neighbour scaler for the window surface.
#include "platform/sdl/scaler.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Scales a 32-bit source image into the window by nearest neighbour, through tables worked out
// beforehand. BuildScaleMap finds the source pixel for each picture row and column, then turns
// that round into how often each source column is repeated and where each source row and column
// starts. ScaleFrame uses the tables to paint the whole window, bars included. PaintSpans repaints
// given pieces of source rows and leaves the rest of the window as it is, and BandWindowRect gives
// the window area of a band. A map fits only the source and window sizes it was built for.
ScaleMap BuildScaleMap(int source_width, int source_height, int window_width, int window_height) {
  ScaleMap map;
  map.source_width = source_width;
  map.source_height = source_height;
  map.window_width = window_width;
  map.window_height = window_height;
  map.picture = LetterboxRect(window_width, window_height);
  map.source_column.resize(static_cast<std::size_t>(map.picture.width));
  map.source_row.resize(static_cast<std::size_t>(map.picture.height));
  // Sample at the centre of each window pixel.
  for (int x = 0; x < map.picture.width; ++x) {
    map.source_column[x] = static_cast<uint16_t>((int64_t{2 * x + 1} * source_width) / (2 * map.picture.width));
  }
  for (int y = 0; y < map.picture.height; ++y) {
    map.source_row[y] = static_cast<uint16_t>((int64_t{2 * y + 1} * source_height) / (2 * map.picture.height));
  }
  map.column_run.assign(static_cast<std::size_t>(source_width), 0);
  for (const uint16_t column : map.source_column) ++map.column_run[column];
  // One entry more than there are columns, so column x covers [column_start[x], column_start[x +
  // 1]) even for the last x.
  map.column_start.assign(static_cast<std::size_t>(source_width) + 1, 0);
  for (int x = 0; x < source_width; ++x) map.column_start[x + 1] = static_cast<uint16_t>(map.column_start[x] + map.column_run[x]);
  map.row_start.assign(static_cast<std::size_t>(source_height) + 1, 0);
  // Counts each source row's repeats one place up, so that the running sum below turns them into
  // starts. For 200 source rows on 480 picture rows the repeats begin 2, 3, 2, 3 and the starts 0,
  // 2, 5, 7, 10.
  for (const uint16_t row : map.source_row) ++map.row_start[row + 1];
  for (int y = 0; y < source_height; ++y) map.row_start[y + 1] = static_cast<uint16_t>(map.row_start[y + 1] + map.row_start[y]);
  return map;
}

namespace {

void FillRow(uint32_t* row, int count, uint32_t value) { std::fill(row, row + count, value); }

// Up to this many source columns (the stars' spans) a span is written
// straight into all its window rows; a longer one is written once and copied
// down, which the block copy does faster.
constexpr int kShortSpanColumns = 16;

}  // namespace

void ScaleFrame(std::span<const uint32_t> source, const ScaleMap& map, uint32_t black, WindowPixels window) {
  const PixelRect& picture = map.picture;
  for (int y = 0; y < map.window_height; ++y) {
    uint32_t* row = window.pixels + static_cast<std::ptrdiff_t>(y) * window.pitch_pixels;
    const int picture_y = y - picture.y;
    if (picture_y < 0 || picture_y >= picture.height) {
      FillRow(row, map.window_width, black);
      continue;
    }
    FillRow(row, picture.x, black);
    FillRow(row + picture.x + picture.width, map.window_width - picture.x - picture.width, black);
    uint32_t* out = row + picture.x;
    // The window row above already holds the same source row, bars apart. The test for picture_y >
    // 0 keeps the first row from looking above the picture.
    if (picture_y > 0 && map.source_row[picture_y] == map.source_row[picture_y - 1]) {
      std::memcpy(out, out - window.pitch_pixels, sizeof(uint32_t) * static_cast<std::size_t>(picture.width));
      continue;
    }
    const uint32_t* in = source.data() + static_cast<std::ptrdiff_t>(map.source_row[picture_y]) * map.source_width;
    for (int x = 0; x < map.source_width; ++x) {
      // The runs add up to the picture's width, so out ends at the right bar; a run of 0 skips the
      // column.
      for (int run = map.column_run[x]; run > 0; --run) *out++ = in[x];
    }
  }
}

void PaintSpans(std::span<const uint32_t> source, std::span<const RowSpan> spans, const ScaleMap& map,
                WindowPixels window) {
  const auto window_at = [&](const RowSpan& span) {
    return window.pixels + static_cast<std::ptrdiff_t>(map.picture.y + map.row_start[span.row]) * window.pitch_pixels +
           map.picture.x + map.column_start[span.left];
  };
  // In the window the lines were last read by the display server, a frame
  // ago: each span's lines are asked for (to be written) a few spans ahead.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (i + kAhead < spans.size()) {
      const RowSpan& ahead = spans[i + kAhead];
      uint32_t* at = window_at(ahead);
      const int ahead_rows = map.row_start[ahead.row + 1] - map.row_start[ahead.row];
      for (int r = 0; r < ahead_rows; ++r) {
        __builtin_prefetch(at + static_cast<std::ptrdiff_t>(r) * window.pitch_pixels, 1);
      }
    }
    const RowSpan& span = spans[i];
    const int rows = map.row_start[span.row + 1] - map.row_start[span.row];
    if (rows == 0) continue;
    const uint32_t* in = source.data() + static_cast<std::ptrdiff_t>(span.row) * map.source_width;
    uint32_t* const first = window_at(span);
    uint32_t* out = first;
    if (span.right - span.left <= kShortSpanColumns) {
      // Each source pixel goes straight to every window row that shows it.
      for (int x = span.left; x < span.right; ++x) {
        const uint32_t pixel = in[x];
        for (int run = map.column_run[x]; run > 0; --run, ++out) {
          for (int r = 0; r < rows; ++r) out[static_cast<std::ptrdiff_t>(r) * window.pitch_pixels] = pixel;
        }
      }
      continue;
    }
    // A long span: its first window row, then block copies of it below.
    for (int x = span.left; x < span.right; ++x) {
      for (int run = map.column_run[x]; run > 0; --run) *out++ = in[x];
    }
    const std::size_t bytes = sizeof(uint32_t) * static_cast<std::size_t>(out - first);
    for (int r = 1; r < rows; ++r) {
      std::memcpy(first + static_cast<std::ptrdiff_t>(r) * window.pitch_pixels, first, bytes);
    }
  }
}

// Takes the band's edges from the start tables and shifts them by the picture's corner. In a
// picture twice the source's width, columns [10,12) give an offset of 20 and a width of 4.
PixelRect BandWindowRect(const ScaleMap& map, const SourceBand& band) {
  const int top = map.row_start[band.top], bottom = map.row_start[band.bottom];
  const int left = map.column_start[band.left], right = map.column_start[band.right];
  if (top >= bottom || left >= right) return {};
  return {map.picture.x + left, map.picture.y + top, right - left, bottom - top};
}

}  // namespace platform

// The 4:3 letterbox and the nearest-neighbour scaler.
#include "platform/sdl/scaler.h"

#include <algorithm>
#include <cstring>

namespace platform {

PixelRect LetterboxRect(int window_width, int window_height) {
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
  return map;
}

namespace {

void FillRow(uint32_t* row, int count, uint32_t value) { std::fill(row, row + count, value); }

}  // namespace

void ScaleIndexed(std::span<const uint8_t> source, const ScaleMap& map, const std::array<uint32_t, 256>& colours,
                  uint32_t black, WindowPixels window) {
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
    if (picture_y > 0 && map.source_row[picture_y] == map.source_row[picture_y - 1]) {
      std::memcpy(out, out - window.pitch_pixels, sizeof(uint32_t) * static_cast<std::size_t>(picture.width));
      continue;
    }
    // One colour look-up per source pixel, written over its run of columns.
    const uint8_t* in = source.data() + static_cast<std::ptrdiff_t>(map.source_row[picture_y]) * map.source_width;
    for (int x = 0; x < map.source_width; ++x) {
      const uint32_t colour = colours[in[x]];
      for (int run = map.column_run[x]; run > 0; --run) *out++ = colour;
    }
  }
}

}  // namespace platform

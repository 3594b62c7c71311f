// Row-by-row comparison into bands, and the band's part of the scaler.
#include "platform/sdl/changed_bands.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {
namespace {

// The band that covers both, and the rows between them.
SourceBand Union(const SourceBand& a, const SourceBand& b) {
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom), std::min(a.left, b.left),
          std::max(a.right, b.right)};
}

void MergeClosest(std::vector<SourceBand>& bands) {
  std::size_t closest = 0;
  int smallest_gap = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
    const int gap = bands[i + 1].top - bands[i].bottom;
    if (gap < smallest_gap) {
      smallest_gap = gap;
      closest = i;
    }
  }
  bands[closest] = Union(bands[closest], bands[closest + 1]);
  bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
}

// The first picture index at or after `source` in a monotonic map.
int FirstShowing(const std::vector<uint16_t>& map, int source) {
  return static_cast<int>(std::lower_bound(map.begin(), map.end(), source) - map.begin());
}

}  // namespace

std::vector<SourceBand> ChangedBands(std::span<const uint8_t> before, std::span<const uint8_t> after, int width) {
  std::vector<SourceBand> bands;
  const int rows = static_cast<int>(after.size()) / width;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* old_row = before.data() + static_cast<std::ptrdiff_t>(y) * width;
    const uint8_t* new_row = after.data() + static_cast<std::ptrdiff_t>(y) * width;
    if (std::memcmp(old_row, new_row, static_cast<std::size_t>(width)) == 0) continue;
    int left = 0;
    while (old_row[left] == new_row[left]) ++left;
    int right = width;
    while (old_row[right - 1] == new_row[right - 1]) --right;
    const SourceBand row{y, y + 1, left, right};
    if (!bands.empty() && y - bands.back().bottom <= kJoinedGapRows) {
      bands.back() = Union(bands.back(), row);
    } else {
      bands.push_back(row);
    }
  }
  while (bands.size() > static_cast<std::size_t>(kMostBands)) MergeClosest(bands);
  return bands;
}

PixelRect ScaleIndexedBand(std::span<const uint8_t> source, const ScaleMap& map,
                           const std::array<uint32_t, 256>& colours, const SourceBand& band, WindowPixels window) {
  const int first_y = FirstShowing(map.source_row, band.top);
  const int end_y = FirstShowing(map.source_row, band.bottom);
  const int first_x = FirstShowing(map.source_column, band.left);
  const int end_x = FirstShowing(map.source_column, band.right);
  if (first_y >= end_y || first_x >= end_x) return {};
  const PixelRect rect{map.picture.x + first_x, map.picture.y + first_y, end_x - first_x, end_y - first_y};
  for (int picture_y = first_y; picture_y < end_y; ++picture_y) {
    uint32_t* out = window.pixels + static_cast<std::ptrdiff_t>(map.picture.y + picture_y) * window.pitch_pixels +
                    rect.x;
    if (picture_y > first_y && map.source_row[picture_y] == map.source_row[picture_y - 1]) {
      std::memcpy(out, out - window.pitch_pixels, sizeof(uint32_t) * static_cast<std::size_t>(rect.width));
      continue;
    }
    const uint8_t* in = source.data() + static_cast<std::ptrdiff_t>(map.source_row[picture_y]) * map.source_width;
    for (int x = band.left; x < band.right; ++x) {
      const uint32_t colour = colours[in[x]];
      for (int run = map.column_run[x]; run > 0; --run) *out++ = colour;
    }
  }
  return rect;
}

}  // namespace platform

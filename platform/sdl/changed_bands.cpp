// Row-by-row comparison into bands, and the scaler for the spans that changed.
#include "platform/sdl/changed_bands.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace platform {
namespace {

// The band that covers both, and the rows between them.
SourceBand Union(const SourceBand& a, const SourceBand& b) {
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom), std::min(a.left, b.left),
          std::max(a.right, b.right)};
}

// Joins the two neighbours with the fewest rows between them; on a tie the upper pair goes. Needs
// at least two bands, in order from top to bottom. With bands at rows [0,2), [20,22), [31,33),
// [60,61) and [90,91) the gaps are 18, 9, 27 and 29, so the second and third become [20,33).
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

// Rows join the band above when close; the bands merge down at the end.
void AddChangedRow(std::vector<SourceBand>& bands, int y, int left, int right) {
  const SourceBand row{y, y + 1, left, right};
  // bottom is exclusive, so the difference is the number of unchanged rows between: after a band
  // with bottom 5, row 13 still joins (8 rows) and row 14 opens a new band. Rows must arrive in
  // ascending order.
  if (!bands.empty() && y - bands.back().bottom <= kJoinedGapRows) {
    bands.back() = Union(bands.back(), row);
  } else {
    bands.push_back(row);
  }
}

void MergeDown(std::vector<SourceBand>& bands) {
  while (bands.size() > static_cast<std::size_t>(kMostBands)) MergeClosest(bands);
}

// Source columns [left, right) of row y, on every window row showing it.
void PaintSpan(const uint8_t* row, int y, int left, int right, const ScaleMap& map,
               const std::array<uint32_t, 256>& colours, WindowPixels window) {
  // Zero when the picture is smaller than the source and no window row shows y; nothing is painted
  // then.
  const int rows = map.row_start[y + 1] - map.row_start[y];
  uint32_t* out = window.pixels + static_cast<std::ptrdiff_t>(map.picture.y + map.row_start[y]) * window.pitch_pixels +
                  map.picture.x + map.column_start[left];
  for (int x = left; x < right; ++x) {
    const uint32_t colour = colours[row[x]];
    // A run of 0 is a source column that no window column shows; out stays where it is for the
    // next one.
    const int run = map.column_run[x];
    for (int r = 0; r < rows; ++r) {
      uint32_t* line = out + static_cast<std::ptrdiff_t>(r) * window.pitch_pixels;
      for (int k = 0; k < run; ++k) line[k] = colour;
    }
    out += run;
  }
}

// Paints the changed spans of one row; yields its changed columns
// [left, right), or an empty range.
std::pair<int, int> PaintRowChanges(const uint8_t* shown, const uint8_t* next, int y, const ScaleMap& map,
                                    const std::array<uint32_t, 256>& colours, WindowPixels window) {
  const int width = map.source_width;
  // These starting values are the empty range, returned as they are when no pixel differs.
  int left = width, right = 0;
  int span_left = -1, span_right = -1;
  auto changed = [&](int x) {
    // span_right is exclusive, so up to 8 unchanged pixels are bridged: after a change at column
    // 3, one at 12 extends the span to [3,13), while one at 13 starts another. Bridged pixels are
    // painted in the colour they already show.
    if (span_left >= 0 && x - span_right <= kJoinedGapColumns) {
      span_right = x + 1;
      return;
    }
    if (span_left >= 0) PaintSpan(next, y, span_left, span_right, map, colours, window);
    span_left = x;
    span_right = x + 1;
    left = std::min(left, x);
  };
  // Eight pixels are compared at a time; only words that differ are looked into.
  constexpr int kWord = 8;
  int x = 0;
  for (; x + kWord <= width; x += kWord) {
    if (std::memcmp(shown + x, next + x, kWord) == 0) continue;
    for (int k = 0; k < kWord; ++k) {
      if (shown[x + k] != next[x + k]) changed(x + k);
    }
  }
  // The last width % 8 pixels do not fill a word and are compared singly.
  for (; x < width; ++x) {
    if (shown[x] != next[x]) changed(x);
  }
  // A span is painted when the next one opens, so the last one is still waiting here.
  if (span_left >= 0) {
    PaintSpan(next, y, span_left, span_right, map, colours, window);
    right = span_right;
  }
  return {left, right};
}

}  // namespace

// Compares without painting. Both images must hold the same number of pixels, and width must not
// be zero.
std::vector<SourceBand> ChangedBands(std::span<const uint8_t> before, std::span<const uint8_t> after, int width) {
  std::vector<SourceBand> bands;
  const int rows = static_cast<int>(after.size()) / width;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* old_row = before.data() + static_cast<std::ptrdiff_t>(y) * width;
    const uint8_t* new_row = after.data() + static_cast<std::ptrdiff_t>(y) * width;
    if (std::memcmp(old_row, new_row, static_cast<std::size_t>(width)) == 0) continue;
    // Neither this search nor the one from the right needs a bound: the memcmp above has shown
    // that the row holds a difference.
    int left = 0;
    while (old_row[left] == new_row[left]) ++left;
    int right = width;
    while (old_row[right - 1] == new_row[right - 1]) --right;
    AddChangedRow(bands, y, left, right);
  }
  MergeDown(bands);
  return bands;
}

// Works in one pass per row: compare, paint, then update shown. Both images must hold source_width
// × source_height pixels, and shown must match what the window displays, since pixels equal in
// both are left unpainted unless a span bridges them.
std::vector<SourceBand> PaintChanges(std::span<uint8_t> shown, std::span<const uint8_t> next, const ScaleMap& map,
                                     const std::array<uint32_t, 256>& colours, WindowPixels window) {
  std::vector<SourceBand> bands;
  const int width = map.source_width;
  for (int y = 0; y < map.source_height; ++y) {
    uint8_t* shown_row = shown.data() + static_cast<std::ptrdiff_t>(y) * width;
    const uint8_t* next_row = next.data() + static_cast<std::ptrdiff_t>(y) * width;
    if (std::memcmp(shown_row, next_row, static_cast<std::size_t>(width)) == 0) continue;
    const auto [left, right] = PaintRowChanges(shown_row, next_row, y, map, colours, window);
    // Comes after the painting, which finds its changes by comparing with the old row. The whole
    // row is copied, even where the picture has no window pixel for it.
    std::memcpy(shown_row, next_row, static_cast<std::size_t>(width));
    AddChangedRow(bands, y, left, right);
  }
  // Merging widens the reported bands only; the pixels have been painted span by span already.
  MergeDown(bands);
  return bands;
}

PixelRect BandWindowRect(const ScaleMap& map, const SourceBand& band) {
  // The exclusive ends index the start tables too, which works because those have one entry more
  // than the source has rows or columns.
  const int top = map.row_start[band.top], bottom = map.row_start[band.bottom];
  const int left = map.column_start[band.left], right = map.column_start[band.right];
  // A band can vanish when the picture is smaller than the source and all its rows or columns are
  // skipped.
  if (top >= bottom || left >= right) return {};
  return {map.picture.x + left, map.picture.y + top, right - left, bottom - top};
}

}  // namespace platform

// Colour numbers to pixels, and the comparison of each scan-out with the
// picture before it, row by row, into spans and bands.
#include "platform/core/monitor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/core/charset.h"

namespace platform {
namespace {

// Past this many spans not taken (a front end that never takes them), the
// whole picture is marked new instead.
constexpr std::size_t kMostKeptSpans = std::size_t{kTextPixelHeight} * 16;

uint32_t Pack(const PixelLayout& layout, uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} << layout.red_shift | uint32_t{green} << layout.green_shift |
         uint32_t{blue} << layout.blue_shift | layout.opaque;
}

// The band that covers both, and the rows between them.
SourceBand Union(const SourceBand& a, const SourceBand& b) {
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom), std::min(a.left, b.left), std::max(a.right, b.right)};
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

}  // namespace

std::vector<SourceBand> BandsOfSpans(std::span<const RowSpan> spans) {
  // Spans of several scan-outs come as several top-to-bottom runs.
  const auto by_row = [](const RowSpan& a, const RowSpan& b) { return a.row < b.row; };
  std::vector<RowSpan> sorted;
  if (!std::is_sorted(spans.begin(), spans.end(), by_row)) {
    sorted.assign(spans.begin(), spans.end());
    std::stable_sort(sorted.begin(), sorted.end(), by_row);
    spans = sorted;
  }
  std::vector<SourceBand> bands;
  for (const RowSpan& span : spans) {
    const SourceBand row{span.row, span.row + 1, span.left, span.right};
    if (!bands.empty() && span.row - bands.back().bottom <= kJoinedGapRows) {
      bands.back() = Union(bands.back(), row);
    } else {
      bands.push_back(row);
    }
  }
  while (bands.size() > static_cast<std::size_t>(kMostBands)) MergeClosest(bands);
  return bands;
}

Monitor::Monitor(PixelLayout layout) : layout_(layout) {
  LoadTextColours();
  std::fill(pixels_.begin(), pixels_.end(), colours_[0]);
}

// Text mode's 16 colours; the rasteriser yields no other numbers.
void Monitor::LoadTextColours() {
  for (int i = 0; i < kPaletteEntries; ++i) {
    const Rgb8& rgb = kTextColours[i & 0x0F];
    colours_[i] = Pack(layout_, rgb.red, rgb.green, rgb.blue);
  }
}

void Monitor::Convert(int row, int left, int right) {
  const std::size_t start = static_cast<std::size_t>(row) * width_;
  for (int x = left; x < right; ++x) pixels_[start + x] = colours_[indices_[start + x]];
}

void Monitor::NoteSpan(int row, int left, int right) {
  if (!whole_) spans_.push_back({row, left, right});
}

// Brings the shown colour numbers up to `next` and converts what changed:
// everything when `whole`, else each changed pixel as the comparison finds
// it, in the same pass.
bool Monitor::TakeIndices(std::span<const uint8_t> next, int width, int height, bool whole) {
  width_ = width;
  height_ = height;
  if (whole) {
    std::copy(next.begin(), next.end(), indices_.begin());
    for (int y = 0; y < height; ++y) Convert(y, 0, width);
    whole_ = true;
    spans_.clear();
    return true;
  }
  bool changed = false;
  for (int y = 0; y < height; ++y) {
    uint8_t* shown = indices_.data() + static_cast<std::ptrdiff_t>(y) * width;
    const uint8_t* row = next.data() + static_cast<std::ptrdiff_t>(y) * width;
    uint32_t* out = pixels_.data() + static_cast<std::ptrdiff_t>(y) * width;
    int span_left = -1, span_right = -1;
    auto note_change = [&](int k) {
      out[k] = colours_[row[k]];
      if (span_left >= 0 && k - span_right <= kJoinedGapColumns) {
        span_right = k + 1;
        return;
      }
      if (span_left >= 0) NoteSpan(y, span_left, span_right);
      span_left = k;
      span_right = k + 1;
    };
    // Eight pixels at a time: the bytes that differ are the non-zero bytes
    // of the two words' exclusive or, the lowest byte the leftmost pixel.
    static_assert(std::endian::native == std::endian::little);
    constexpr int kWord = 8;
    const int words = width / kWord;
    for (int word = 0; word < words; ++word) {
      const int x = word * kWord;
      uint64_t before = 0, after = 0;
      std::memcpy(&before, shown + x, kWord);
      std::memcpy(&after, row + x, kWord);
      uint64_t differ = before ^ after;
      if (differ == 0) continue;
      std::memcpy(shown + x, &after, kWord);
      do {
        const int k = std::countr_zero(differ) / 8;
        note_change(x + k);
        differ &= ~(uint64_t{0xFF} << (8 * k));
      } while (differ != 0);
    }
    for (int x = words * kWord; x < width; ++x) {
      if (shown[x] == row[x]) continue;
      shown[x] = row[x];
      note_change(x);
    }
    if (span_left < 0) continue;
    changed = true;
    NoteSpan(y, span_left, span_right);
  }
  if (spans_.size() > kMostKeptSpans) {
    whole_ = true;
    spans_.clear();
  }
  return changed;
}

bool Monitor::ScanOut(const Pc& pc, bool cursor_on) {
  const bool first = !scanned_;
  scanned_ = true;
  const bool mode_changed = first || pc.Mode() != mode_;
  mode_ = pc.Mode();
  if (mode_ == VideoMode::Graphics) {
    const bool colours_changed = mode_changed || pc.Palette() != palette_;
    if (colours_changed) {
      palette_ = pc.Palette();
      for (int i = 0; i < kPaletteEntries; ++i) {
        const Rgb6 entry = palette_[i];
        colours_[i] = Pack(layout_, Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue));
      }
    }
    return TakeIndices(pc.DisplayMemory(), kScreenWidth, kScreenHeight, colours_changed);
  }
  const bool cursor_shown = cursor_on && pc.Text().CursorVisible();
  if (!mode_changed && cells_ == pc.Text().AllCells() && cursor_column_ == pc.Text().CursorColumn() &&
      cursor_row_ == pc.Text().CursorRow() && cursor_on_ == cursor_shown) {
    return false;
  }
  if (mode_changed) LoadTextColours();
  cells_ = pc.Text().AllCells();
  cursor_column_ = pc.Text().CursorColumn();
  cursor_row_ = pc.Text().CursorRow();
  cursor_on_ = cursor_shown;
  RasteriseText(pc.Text(), CharSet8x16(), cursor_shown,
                std::span<uint8_t, kTextPixelWidth * kTextPixelHeight>(text_indices_.data(), text_indices_.size()));
  return TakeIndices(text_indices_, kTextPixelWidth, kTextPixelHeight, mode_changed);
}

const PictureChanges& Monitor::TakeChanges() {
  // The two span lists trade places, so that neither grows anew each frame.
  taken_.whole = whole_;
  taken_.spans.swap(spans_);
  spans_.clear();
  if (whole_) taken_.spans.clear();
  whole_ = false;
  return taken_;
}

}  // namespace platform

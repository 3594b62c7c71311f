// credit_contrast FRAMES.csv STILLS_DIR FONT: finds the credit word in every still of the finale
// and measures its white against the photograph right around its strokes, as a contrast ratio
// of relative luminances ((L1 + 0.05) / (L2 + 0.05), sRGB). Frames are grouped by the palette
// they were shown with: the photograph's own colours, a flash fading back to them, or the
// fade to black.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture_log.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr int kTextRow = 96;

struct Credit {
  const char* label;
  std::string text;  // code page 437 bytes, as the font is indexed
  int x;
};
const std::array<Credit, 4> kCredits = {{
    {"kravent", "kravent", 132},
    {"vexilune", "vexilune", 128},
    {"tarnok", "tarnok", 136},
    {"vorta\xE2\x88\xA9" "99", "vorta\xEF" "99", 128},
}};

struct Still {
  std::vector<uint8_t> rgb;  // 320 × 200 × 3
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
    return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
  }
  bool White(int x, int y) const { return At(x, y) == 0xFFFFFF; }
  double Luminance(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
    auto linear = [](uint8_t v) {
      const double c = v / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
  }
};

bool ReadStill(const std::string& path, Still& still) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  still.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  const bool ok = png_image_finish_read(&png, nullptr, still.rgb.data(), 0, nullptr);
  return ok && png.width == kWidth && png.height == kHeight;
}

using Mask = std::vector<std::pair<int, int>>;

Mask GlyphPixels(const std::vector<uint8_t>& font, const std::string& text, int x, int y) {
  Mask mask;
  for (size_t k = 0; k < text.size(); ++k)
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i)
        if (font[uint8_t(text[k]) * 8 + j] & (0x80 >> i)) mask.push_back({x + 8 * int(k) + i, y + j});
  return mask;
}

// A flash turns the whole palette white: then there is no word to read.
bool AllWhite(const Still& still) {
  for (int y = kTextRow - 6; y < kTextRow + 14; ++y)
    for (int x = 120; x < 208; ++x)
      if (!still.White(x, y)) return false;
  return true;
}

struct Found {
  int credit = -1;
  Mask mask;
};

// The credit whose every glyph pixel has the text's colour at one of the eight shake offsets; the
// longest wins, since a shorter word can hide inside a longer one's strokes only by chance. The
// text is white, or during the fade to black one grey, whatever level it has reached.
bool OneGrey(const Still& still, const Mask& mask, bool white) {
  const uint32_t first = still.At(mask[0].first, mask[0].second);
  const bool grey = (first >> 16) == (first & 0xFF) && ((first >> 8) & 0xFF) == (first & 0xFF);
  if (!grey || (white && first != 0xFFFFFF) || (first & 0xFF) < 16) return false;
  return std::all_of(mask.begin(), mask.end(), [&](auto p) { return still.At(p.first, p.second) == first; });
}

Found FindCredit(const Still& still, const std::vector<uint8_t>& font, bool white) {
  Found best;
  for (int c = 0; c < int(kCredits.size()); ++c) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        Mask mask = GlyphPixels(font, kCredits[c].text, kCredits[c].x + dx, kTextRow + dy);
        if (mask.size() > best.mask.size() && OneGrey(still, mask, white)) best = {c, std::move(mask)};
      }
    }
  }
  return best;
}

// The photograph around the strokes: every pixel that touches a glyph pixel (eight ways) and is
// not one itself.
std::vector<double> Surround(const Still& still, const Mask& mask) {
  std::vector<bool> in_glyph(kWidth * kHeight, false), taken(kWidth * kHeight, false);
  for (auto [x, y] : mask) in_glyph[y * kWidth + x] = true;
  std::vector<double> out;
  for (auto [x, y] : mask)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int o = (y + dy) * kWidth + x + dx;
        if (in_glyph[o] || taken[o]) continue;
        taken[o] = true;
        out.push_back(still.Luminance(x + dx, y + dy));
      }
  return out;
}

double Ratio(double light, double dark) { return (light + 0.05) / (dark + 0.05); }

struct LogRow {
  int position = 0, row = 0;
  std::string palette;
};

// The log's rows by frame number.
std::map<int, LogRow> ReadLog(const std::string& path) {
  std::map<int, LogRow> log;
  for (const capture_log::Row& r : capture_log::Read(path)) log[r.frame] = {r.position, r.row, r.palette_crc32};
  return log;
}

// Per word and palette: the worst frame, and how many frames (and how many in a row at most)
// read below 4.5:1.
struct Figures {
  int frames = 0, below = 0, run = 0, longest_run = 0, last_frame = -2;
  double worst_mean = 1e9, worst_pixel = 1e9;
  void Add(int frame, double mean_ratio, double pixel_ratio) {
    ++frames;
    below += mean_ratio < 4.5;
    run = mean_ratio >= 4.5 ? 0 : frame == last_frame + 1 ? run + 1 : 1;
    longest_run = std::max(longest_run, run);
    last_frame = frame;
    worst_mean = std::min(worst_mean, mean_ratio);
    worst_pixel = std::min(worst_pixel, pixel_ratio);
  }
};

void Print(const char* group, const char* label, const Figures& f) {
  if (f.frames == 0) return;
  std::printf("%-18s %-10s %6d %8.2f %8.2f %6d %6d\n", group, label, f.frames, f.worst_mean,
              f.worst_pixel, f.below, f.longest_run);
}

int FrameNumber(const std::filesystem::path& still) { return std::stoi(still.stem().string().substr(5)); }

// The photograph's own palette is the one most frames of the finale are shown with.
std::string SteadyPalette(const std::vector<std::filesystem::path>& stills,
                          const std::map<int, LogRow>& log) {
  std::map<std::string, int> count;
  for (const auto& path : stills) {
    const auto it = log.find(FrameNumber(path));
    if (it != log.end()) ++count[it->second.palette];
  }
  if (count.empty()) return {};
  return std::max_element(count.begin(), count.end(),
                          [](auto& a, auto& b) { return a.second < b.second; })->first;
}

struct Report {
  std::array<std::array<Figures, 3>, kCredits.size()> figures{};
  int flashes = 0, without_word = 0;
  std::set<int> rows_without_word;  // position · 64 + row
};

void Measure(const Still& still, int frame, const LogRow& at, const std::string& steady,
             const std::vector<uint8_t>& font, Report& report) {
  if (AllWhite(still)) {
    ++report.flashes;
    return;
  }
  const bool fading_to_black = at.position == 24;
  const Found found = FindCredit(still, font, !fading_to_black);
  if (found.credit < 0) {
    ++report.without_word;
    report.rows_without_word.insert(at.position * 64 + at.row);
    return;
  }
  const std::vector<double> around = Surround(still, found.mask);
  double sum = 0;
  for (double l : around) sum += l;
  const double text = still.Luminance(found.mask[0].first, found.mask[0].second);
  const double mean_ratio = Ratio(text, sum / around.size());
  const double pixel_ratio = Ratio(text, *std::max_element(around.begin(), around.end()));
  const int group = fading_to_black ? 2 : at.palette == steady ? 0 : 1;
  report.figures[found.credit][group].Add(frame, mean_ratio, pixel_ratio);
}

void PrintReport(const Report& report, size_t stills) {
  std::printf("%zu stills: %d white flashes, %d without a credit word\n", stills, report.flashes,
              report.without_word);
  std::printf("rows without a word (position:row):");
  for (int key : report.rows_without_word) std::printf(" %d:%d", key / 64, key % 64);
  std::printf("\n%-18s %-10s %6s %8s %8s %6s %6s\n", "palette", "word", "frames", "mean", "pixel",
              "<4.5", "in row");
  const char* groups[] = {"photograph's own", "flash fading back", "fade to black"};
  for (int g = 0; g < 3; ++g)
    for (size_t c = 0; c < kCredits.size(); ++c) Print(groups[g], kCredits[c].label, report.figures[c][g]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: credit_contrast FRAMES.csv STILLS_DIR FONT\n");
    return 2;
  }
  std::map<int, LogRow> log;
  try {
    log = ReadLog(argv[1]);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "credit_contrast: %s\n", e.what());
    return 1;
  }
  std::ifstream font_file(argv[3], std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(font_file)), {});
  if (log.empty() || font.size() != 2048) {
    std::fprintf(stderr, "credit_contrast: cannot read the log or the font\n");
    return 1;
  }
  std::vector<std::filesystem::path> stills;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2]))
    if (entry.path().extension() == ".png") stills.push_back(entry.path());
  std::sort(stills.begin(), stills.end());

  const std::string steady = SteadyPalette(stills, log);
  Report report;
  for (const auto& path : stills) {
    const auto it = log.find(FrameNumber(path));
    Still still;
    if (it == log.end() || !ReadStill(path.string(), still)) {
      std::fprintf(stderr, "credit_contrast: cannot read %s\n", path.c_str());
      return 1;
    }
    Measure(still, it->first, it->second, steady, font, report);
  }
  PrintReport(report, stills.size());
  return 0;
}

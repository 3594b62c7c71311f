// The monitor: what each scan-out makes of the picture and which rows it
// reports as changed since the front end last took the changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/headless_pc.h"
#include "platform/core/monitor.h"
#include "video/display.h"

namespace {

using platform::HeadlessPc;
using platform::Monitor;
using platform::PictureChanges;
using platform::RowSpan;
using platform::SourceBand;

constexpr uint32_t Xrgb(int red, int green, int blue) {
  return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
}

// A graphics screen of colour 3 (grey) with its palette, already taken by
// the monitor, or the title-like text screen with a cursor.
void GraphicsScreen(HeadlessPc& pc) {
  pc.SetGraphicsMode();
  pc.WritePalette(3, 20, 40, 60);
  pc.WritePalette(4, 63, 0, 0);
  std::fill(pc.DisplayMemory().begin(), pc.DisplayMemory().end(), 3);
}

void TextScreenWithCursor(HeadlessPc& pc) {
  pc.SetTextMode();
  pc.Text().WriteLine("vexilune");
  pc.Text().SetCursor(5, 2);
}

struct Case {
  const char* name;
  std::function<void(HeadlessPc&)> before;
  bool cursor_before;
  std::function<void(HeadlessPc&)> change;
  bool cursor_after;
  bool changed;
  bool whole;
  std::vector<RowSpan> spans;
  std::vector<SourceBand> bands;
  int width, height;
};

TEST(Monitor, ReportsTheRowsThatChangedSinceTheLastTake) {
  auto nothing = [](HeadlessPc&) {};
  auto pixel = [](int x, int y) { return [=](HeadlessPc& pc) { pc.DisplayMemory()[y * 320 + x] = 4; }; };
  const Case cases[] = {
      {"nothing", GraphicsScreen, false, nothing, false, false, false, {}, {}, 320, 200},
      {"palette: the whole picture",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) { pc.WritePalette(200, 1, 2, 3); },
       false,
       true,
       true,
       {},
       {},
       320,
       200},
      {"to text mode",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) { pc.SetTextMode(); },
       false,
       true,
       true,
       {},
       {},
       640,
       400},
      {"to graphics mode", TextScreenWithCursor, false, GraphicsScreen, false, true, true, {}, {}, 320, 200},
      {"top left pixel", GraphicsScreen, false, pixel(0, 0), false, true, false, {{0, 0, 1}}, {{0, 1, 0, 1}}, 320, 200},
      {"bottom right pixel",
       GraphicsScreen,
       false,
       pixel(319, 199),
       false,
       true,
       false,
       {{199, 319, 320}},
       {{199, 200, 319, 320}},
       320,
       200},
      // The offset sum wraps at 16 bits: past the segment's end is its start.
      {"a write that wraps",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) { video::WriteSurfaceByte(pc.DisplayMemory(), static_cast<uint16_t>(65530 + 9), 4); },
       false,
       true,
       false,
       {{0, 3, 4}},
       {{0, 1, 3, 4}},
       320,
       200},
      {"a write past 64000 shows nowhere",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) { video::WriteSurfaceByte(pc.DisplayMemory(), 64100, 4); },
       false,
       false,
       false,
       {},
       {},
       320,
       200},
      // Pixels 8 apart on a row make one span, 9 apart two.
      {"spans on a row",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) {
         for (const int x : {10, 18, 40}) pc.DisplayMemory()[5 * 320 + x] = 4;
       },
       false,
       true,
       false,
       {{5, 10, 19}, {5, 40, 41}},
       {{5, 6, 10, 41}},
       320,
       200},
      // Rows 8 apart join one band, 9 apart do not; of six groups the
      // closest merge until four are left (gaps 19, 19, 9, 29, 39: 40 and
      // 50 first, then the upper of the two equal gaps).
      {"rows eight apart join",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) {
         pc.DisplayMemory()[10 * 320 + 3] = 4;
         pc.DisplayMemory()[19 * 320 + 300] = 4;
       },
       false,
       true,
       false,
       {{10, 3, 4}, {19, 300, 301}},
       {{10, 20, 3, 301}},
       320,
       200},
      {"rows nine apart do not",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) {
         pc.DisplayMemory()[10 * 320 + 3] = 4;
         pc.DisplayMemory()[20 * 320 + 300] = 4;
       },
       false,
       true,
       false,
       {{10, 3, 4}, {20, 300, 301}},
       {{10, 11, 3, 4}, {20, 21, 300, 301}},
       320,
       200},
      {"six groups merge down to four",
       GraphicsScreen,
       false,
       [](HeadlessPc& pc) {
         const std::pair<int, int> at[] = {{0, 0}, {1, 20}, {2, 40}, {3, 50}, {4, 80}, {5, 120}};
         for (const auto& [x, y] : at) pc.DisplayMemory()[y * 320 + x] = 4;
       },
       false,
       true,
       false,
       {{0, 0, 1}, {20, 1, 2}, {40, 2, 3}, {50, 3, 4}, {80, 4, 5}, {120, 5, 6}},
       {{0, 21, 0, 2}, {40, 51, 2, 4}, {80, 81, 4, 5}, {120, 121, 5, 6}},
       320,
       200},
      // The cursor's underline: rows 14 and 15 of its cell, 8 pixels wide.
      {"the cursor blinks on",
       TextScreenWithCursor,
       false,
       nothing,
       true,
       true,
       false,
       {{46, 40, 48}, {47, 40, 48}},
       {{46, 48, 40, 48}},
       640,
       400},
      {"the cursor blinks off",
       TextScreenWithCursor,
       true,
       nothing,
       false,
       true,
       false,
       {{46, 40, 48}, {47, 40, 48}},
       {{46, 48, 40, 48}},
       640,
       400},
      {"a hidden cursor does not blink",
       TextScreenWithCursor,
       false,
       [](HeadlessPc& pc) { pc.Text().SetCursor(0, 25); },
       true,
       false,
       false,
       {},
       {},
       640,
       400},
  };
  for (const Case& c : cases) {
    HeadlessPc pc;
    Monitor monitor;
    c.before(pc);
    EXPECT_TRUE(monitor.ScanOut(pc, c.cursor_before)) << c.name;
    EXPECT_TRUE(monitor.TakeChanges().whole) << c.name << ": the first picture is whole";
    c.change(pc);
    EXPECT_EQ(monitor.ScanOut(pc, c.cursor_after), c.changed) << c.name;
    const PictureChanges changes = monitor.TakeChanges();
    EXPECT_EQ(changes.whole, c.whole) << c.name;
    EXPECT_EQ(changes.spans, c.spans) << c.name;
    EXPECT_EQ(BandsOfSpans(changes.spans), c.bands) << c.name;
    EXPECT_EQ(monitor.Width(), c.width) << c.name;
    EXPECT_EQ(monitor.Height(), c.height) << c.name;
    // Taken: nothing is left until the next change.
    EXPECT_FALSE(monitor.ScanOut(pc, c.cursor_after)) << c.name;
    EXPECT_TRUE(monitor.TakeChanges().None()) << c.name;
    // Whatever the path, the picture is what a new monitor makes of the
    // adapter now.
    Monitor fresh;
    fresh.ScanOut(pc, c.cursor_after);
    EXPECT_TRUE(
        std::equal(monitor.Pixels().begin(), monitor.Pixels().end(), fresh.Pixels().begin(), fresh.Pixels().end()))
        << c.name;
  }
}

// Changes of several scan-outs wait together until they are taken; a
// palette change among them makes the whole picture new.
TEST(Monitor, ChangesAddUpUntilTaken) {
  HeadlessPc pc;
  GraphicsScreen(pc);
  Monitor monitor;
  monitor.ScanOut(pc, false);
  monitor.TakeChanges();
  pc.DisplayMemory()[100 * 320 + 7] = 4;
  monitor.ScanOut(pc, false);
  pc.DisplayMemory()[30 * 320 + 9] = 4;
  monitor.ScanOut(pc, false);
  const PictureChanges both = monitor.TakeChanges();
  EXPECT_EQ(both.spans, (std::vector<RowSpan>{{100, 7, 8}, {30, 9, 10}}));
  EXPECT_EQ(BandsOfSpans(both.spans), (std::vector<SourceBand>{{30, 31, 9, 10}, {100, 101, 7, 8}}));
  pc.DisplayMemory()[0] = 4;
  monitor.ScanOut(pc, false);
  pc.WritePalette(4, 0, 63, 0);
  monitor.ScanOut(pc, false);
  const PictureChanges whole = monitor.TakeChanges();
  EXPECT_TRUE(whole.whole);
  EXPECT_TRUE(whole.spans.empty());
  EXPECT_EQ(monitor.Pixels()[0], Xrgb(0, 255, 0));
}

// The pixels: DAC levels through the palette, the text colours, and the
// layouts a front end asks for.
TEST(Monitor, PixelsInTheFrontEndsLayout) {
  HeadlessPc pc;
  GraphicsScreen(pc);
  pc.DisplayMemory()[1] = 4;
  Monitor xrgb;
  Monitor rgba{platform::kRgbaBytes};
  xrgb.ScanOut(pc, false);
  rgba.ScanOut(pc, false);
  // 20, 40, 60 of 63 are 81, 162, 243 of 255.
  EXPECT_EQ(xrgb.Pixels()[0], Xrgb(81, 162, 243));
  EXPECT_EQ(xrgb.Pixels()[1], Xrgb(255, 0, 0));
  const auto* bytes = reinterpret_cast<const uint8_t*>(rgba.Pixels().data());
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{81, 162, 243, 255, 255, 0, 0, 255}));
  pc.SetTextMode();
  pc.Text().PutCell(0, 0, 0xDB, 0x1E);  // a full block, yellow on blue
  xrgb.ScanOut(pc, false);
  EXPECT_EQ(xrgb.Pixels()[0], Xrgb(0xFF, 0xFF, 0x55));
  EXPECT_EQ(xrgb.Pixels()[8], Xrgb(0, 0, 0));
}

}  // namespace

// Drawing and keys of the setup screen: the window, the list menu and the
// input box, written cell by cell into the 80×25 text screen.
#include <algorithm>

#include "music/setup.h"

namespace music {
namespace {

// Attributes: background × 16 + foreground.
constexpr uint8_t kScreenAttr = 0x10;       // blank on blue
constexpr uint8_t kCaptionAttr = 0x13;      // cyan on blue
constexpr uint8_t kWindowAttr = 0x70;       // black on light grey
constexpr uint8_t kWindowLight = 0x7F;      // white on light grey
constexpr uint8_t kWindowDark = 0x78;       // dark grey on light grey
constexpr uint8_t kHighlightAttr = 0x07;    // light grey on black
constexpr uint8_t kBoxAttr = 0x30;          // black on cyan
constexpr uint8_t kBoxLight = 0x3B;         // light cyan on cyan
constexpr uint8_t kBoxDark = 0x38;          // dark grey on cyan

// Code page 437 characters.
constexpr uint8_t kLowerHalf = 0xDC;
constexpr uint8_t kUpperHalf = 0xDF;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kHorizontal = 0xC4;
constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kTopLeft = 0xDA;
constexpr uint8_t kTopRight = 0xBF;
constexpr uint8_t kBottomLeft = 0xC0;
constexpr uint8_t kBottomRight = 0xD9;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;

// The list shows rows 7..20 of the screen.
constexpr int kListFirstRow = 7;
constexpr int kListRows = 14;
constexpr int kEntryWidth = 61;

// The screen's coordinates are counted from 1, as the text console counts
// them; the cells are counted from 0.
void Put(platform::Pc& pc, int column, int row, uint8_t character, uint8_t attribute) {
  pc.Text().PutCell(column - 1, row - 1, character, attribute);
}

void Fill(platform::Pc& pc, int column, int row, int count, uint8_t character, uint8_t attribute) {
  for (int i = 0; i < count; ++i) Put(pc, column + i, row, character, attribute);
}

void Write(platform::Pc& pc, int column, int row, std::string_view text, uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    Put(pc, column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attribute);
  }
}

void HideCursor(platform::Pc& pc) { pc.Text().SetCursor(0, 25); }

// A filled box whose outer edge is drawn in half and full blocks, light on
// the top and left, dark on the bottom and right, so that it stands out.
void DrawRaisedBox(platform::Pc& pc, int left, int top, int right, int bottom, uint8_t fill, uint8_t light,
                   uint8_t dark) {
  for (int row = top + 1; row < bottom; ++row) {
    Put(pc, left, row, kFullBlock, light);
    Fill(pc, left + 1, row, right - left - 1, ' ', fill);
    Put(pc, right, row, kFullBlock, dark);
  }
  Fill(pc, left, top, right - left + 1, kLowerHalf, light);
  Fill(pc, left, bottom, right - left + 1, kUpperHalf, dark);
}

// A single-line frame, dark on the top and left, light on the bottom and
// right, so that its inside looks sunk in.
void DrawSunkenFrame(platform::Pc& pc, int left, int top, int right, int bottom, uint8_t light, uint8_t dark) {
  Put(pc, left, top, kTopLeft, dark);
  Fill(pc, left + 1, top, right - left - 1, kHorizontal, dark);
  Put(pc, right, top, kTopRight, dark);
  for (int row = top + 1; row < bottom; ++row) {
    Put(pc, left, row, kVertical, dark);
    Put(pc, right, row, kVertical, light);
  }
  Put(pc, left, bottom, kBottomLeft, light);
  Fill(pc, left + 1, bottom, right - left - 1, kHorizontal, light);
  Put(pc, right, bottom, kBottomRight, light);
}

void DrawListRows(platform::Pc& pc, std::span<const std::string> entries, int top, int highlighted) {
  for (int i = 0; i < kListRows; ++i) {
    const int row = kListFirstRow + i;
    const int index = top + i;
    if (index >= static_cast<int>(entries.size())) {
      Fill(pc, 10, row, kEntryWidth + 1, ' ', kWindowAttr);
      continue;
    }
    const uint8_t attribute = index == highlighted ? kHighlightAttr : kWindowAttr;
    const std::string_view entry = std::string_view(entries[index]).substr(0, kEntryWidth);
    Put(pc, 10, row, ' ', attribute);
    Write(pc, 11, row, entry, attribute);
    Fill(pc, 11 + static_cast<int>(entry.size()), row, kEntryWidth - static_cast<int>(entry.size()), ' ',
         attribute);
  }
}

}  // namespace

void DrawSetupScreen(platform::Pc& pc) {
  pc.SetTextMode();
  HideCursor(pc);
  for (int row = 1; row <= platform::kTextRows; ++row) Fill(pc, 1, row, platform::kTextColumns, ' ', kScreenAttr);
  constexpr std::string_view kTitle = "Sound Kit configuration";
  Write(pc, 29, 1, kTitle, kCaptionAttr);
  Fill(pc, 29, 2, static_cast<int>(kTitle.size()), kHorizontal, kCaptionAttr);
  Write(pc, 13, 24, "Use arrows to select, Enter to confirm or Esc to cancel", kCaptionAttr);
  DrawRaisedBox(pc, 7, 4, 74, 22, kWindowAttr, kWindowLight, kWindowDark);
  DrawSunkenFrame(pc, 9, 6, 72, 21, kWindowLight, kWindowDark);
}

int ListMenu(platform::Pc& pc, std::string_view title, std::span<const std::string> entries, int highlighted) {
  Fill(pc, 8, 5, 66, ' ', kWindowAttr);
  Write(pc, 40 - static_cast<int>(title.size()) / 2, 5, title, kWindowAttr);
  const int count = static_cast<int>(entries.size());
  int top = 0;
  while (true) {
    DrawListRows(pc, entries, top, highlighted);
    const platform::TypedKey key = pc.ReadKey();
    if (key.character == kEnter) return highlighted;
    if (key.character == kEsc) return -1;
    if (key.character != 0) continue;
    if (key.scan_code == platform::scan::Up && highlighted > 0) {
      --highlighted;
      top = std::min(top, highlighted);
    } else if (key.scan_code == platform::scan::Down && highlighted < count - 1) {
      ++highlighted;
      if (highlighted > top + kListRows - 1) top = highlighted - (kListRows - 1);
    }
  }
}

uint16_t InputBox(platform::Pc& pc, std::string_view prompt, int max_length, std::string& text,
                  bool (*accepts)(uint8_t character)) {
  const int width = static_cast<int>(prompt.size()) + 2;
  const int x = 40 - (width + 1) / 2;
  DrawRaisedBox(pc, x, 10, x + width + 1, 15, kBoxAttr, kBoxLight, kBoxDark);
  Write(pc, x + 2, 11, prompt, kBoxAttr);
  DrawSunkenFrame(pc, x + 2, 12, x + width - 1, 14, kBoxLight, kBoxDark);
  text.clear();
  uint16_t result = 0;
  while (true) {
    Write(pc, x + 3, 13, text, kBoxAttr);
    Fill(pc, x + 3 + static_cast<int>(text.size()), 13, max_length - static_cast<int>(text.size()), ' ',
         kBoxAttr);
    pc.Text().SetCursor(x + 2 + static_cast<int>(text.size()), 12);
    const platform::TypedKey key = pc.ReadKey();
    if (key.character == kEnter || key.character == kEsc) {
      result = key.character == kEnter ? 1 : 0;
      break;
    }
    if (key.character == kBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (key.character >= 32 && static_cast<int>(text.size()) < max_length &&
               (accepts == nullptr || accepts(key.character))) {
      text.push_back(static_cast<char>(key.character));
    }
  }
  HideCursor(pc);
  return result;
}

}  // namespace music

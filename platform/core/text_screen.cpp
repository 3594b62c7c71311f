// Console output on the emulated text screen.
#include "platform/core/text_screen.h"

#include <algorithm>

namespace platform {

void TextScreen::Clear() {
  cells_.fill(TextCell{});
  cursor_column_ = 0;
  cursor_row_ = 0;
}

void TextScreen::SetCursor(int column, int row) {
  cursor_column_ = column;
  cursor_row_ = row;
}

bool TextScreen::CursorVisible() const {
  return cursor_column_ >= 0 && cursor_column_ < kTextColumns && cursor_row_ >= 0 &&
         cursor_row_ < kTextRows;
}

void TextScreen::NewLine() {
  cursor_column_ = 0;
  if (++cursor_row_ < kTextRows) return;
  std::copy(cells_.begin() + kTextColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kTextColumns, cells_.end(), TextCell{});
  cursor_row_ = kTextRows - 1;
}

void TextScreen::Write(std::string_view text) {
  // A cursor parked off the screen writes from the start of the bottom line's
  // successor, like the BIOS teletype output would after a scroll.
  if (!CursorVisible()) {
    cursor_column_ = std::clamp(cursor_column_, 0, kTextColumns - 1);
    if (cursor_row_ >= kTextRows) {
      cursor_row_ = kTextRows - 1;
      NewLine();
    }
    cursor_row_ = std::max(cursor_row_, 0);
  }
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == '\n') {
      NewLine();
      continue;
    }
    cells_[cursor_row_ * kTextColumns + cursor_column_] = TextCell{byte, kConsoleAttribute};
    if (++cursor_column_ == kTextColumns) NewLine();
  }
}

void TextScreen::WriteLine(std::string_view text) {
  Write(text);
  NewLine();
}

void TextScreen::PutCell(int column, int row, uint8_t character, uint8_t attribute) {
  if (column < 0 || column >= kTextColumns || row < 0 || row >= kTextRows) return;
  cells_[row * kTextColumns + column] = TextCell{character, attribute};
}

}  // namespace platform

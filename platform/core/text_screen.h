// The 80×25 colour text screen of text mode 3 and the console on it: cells of
// character and attribute, a hardware cursor, and the console's writes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr uint8_t kConsoleAttribute = 0x07;  // light grey on black

struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = kConsoleAttribute;
  bool operator==(const TextCell&) const = default;
};

class TextScreen {
 public:
  using Cells = std::array<TextCell, kTextColumns * kTextRows>;

  TextScreen() { Clear(); }

  // Blanks in light grey on black, cursor home.
  void Clear();
  // Cursor position counted from 0. A position off the screen (row 25 and
  // beyond, say) hides the cursor, as the CRTC does.
  void SetCursor(int column, int row);
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  bool CursorVisible() const;

  // Console output at the cursor in the console attribute, wrapping at the
  // right edge and scrolling at the bottom. Bytes are code page 437.
  void Write(std::string_view text);
  void WriteLine(std::string_view text);

  // Direct writes into the cells, as into segment B800h.
  void PutCell(int column, int row, uint8_t character, uint8_t attribute);
  const TextCell& Cell(int column, int row) const { return cells_[row * kTextColumns + column]; }
  const Cells& AllCells() const { return cells_; }

 private:
  void NewLine();

  Cells cells_{};
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

}  // namespace platform

// Feeds arbitrary font files to the loader, then draws every glyph with the
// styles and a position taken from the input, to shake out reads or writes
// past the font block or the surface.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "text/text_unit.h"

namespace {

const std::string& ScratchFontPath() {
  // Made on the first call and kept for the whole process, so every input goes through the same
  // file. mkstemp writes the chosen name over the X's, which is why the pattern is a writable
  // array; only the name is needed, so the descriptor is closed.
  static const std::string path = [] {
    char pattern[] = "/tmp/vexilune-font-fuzz-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return std::string(pattern);
  }();
  return path;
}

void WriteFontFile(const uint8_t* data, std::size_t size) {
  // Opening with "wb" empties the file, so a short input is not followed by the tail of a longer
  // one before it.
  std::FILE* file = std::fopen(ScratchFontPath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

// The block holds the file's first bytes and zeros after them.
void CheckTable(const text::TextUnit& unit, const uint8_t* data, std::size_t size, bool loaded) {
  if (unit.file_font_8x8 == nullptr) std::abort();
  // Loading must succeed exactly when the file can fill the block; a longer file also counts, with
  // its surplus left out of the comparison below.
  if (loaded != (size >= text::kFileFontBytes)) std::abort();
  const std::size_t read = std::min(size, text::kFileFontBytes);
  if (!std::equal(data, data + read, unit.file_font_8x8)) std::abort();
  if (std::any_of(unit.file_font_8x8 + read, unit.file_font_8x8 + text::kFileFontBytes,
                  [](uint8_t b) { return b != 0; })) {
    std::abort();
  }
}

uint8_t ByteAt(const uint8_t* data, std::size_t size, std::size_t index) {
  // The index wraps round, so short inputs still set every field: with 3 bytes, index 4 reads byte
  // 1.
  return size == 0 ? 0 : data[index % size];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  WriteFontFile(data, size);
  platform::Heap heap;
  text::TextUnit unit;
  const std::array<uint8_t, 2048> rom_8x8{};
  const std::array<uint8_t, 4096> rom_8x16{};
  unit.rom_font_8x8 = rom_8x8;
  unit.rom_font_8x16 = rom_8x16;
  for (int y = 0; y < video::kRows; ++y) unit.text_row_offsets[y] = static_cast<uint16_t>(y * video::kColumns);

  const bool loaded = text::LoadFileFont(unit, heap, ScratchFontPath());
  CheckTable(unit, data, size, loaded);

  unit.glyph_slant = ByteAt(data, size, 0) & 1;
  unit.glyph_bold = ByteAt(data, size, 1) & 1;
  unit.glyph_underline = ByteAt(data, size, 2) & 1;
  unit.glyph_strike = ByteAt(data, size, 3) & 1;
  // The shift binds tighter than the or, making the second byte the high one: 0x34, 0x12 gives
  // 0x1234, and 0xFF, 0xFF gives -1, so positions off the surface occur too.
  const auto x = static_cast<int16_t>(ByteAt(data, size, 4) | ByteAt(data, size, 5) << 8);
  const auto y = static_cast<int16_t>(ByteAt(data, size, 6) | ByteAt(data, size, 7) << 8);
  const uint8_t mode = ByteAt(data, size, 8) % 6;

  std::vector<uint8_t> surface(video::kSurfaceBytes, 0);
  std::string line(255, '\0');
  // The line carries codes 1 to 255; code 0 is drawn on its own by DrawGlyph below.
  for (int c = 0; c < 255; ++c) line[c] = static_cast<char>(c + 1);
  text::SetTextCursor(unit, x, y);
  text::DrawText(unit, line, mode, video::Surface(surface.data(), video::kSurfaceBytes));
  text::DrawGlyph(unit, x, y, 0, mode, video::Surface(surface.data(), video::kSurfaceBytes));

  text::ReleaseFileFont(unit, heap);
  // Whatever the load took must be given back, after a short file as well.
  if (heap.used_bytes != 0) std::abort();
  return 0;
}

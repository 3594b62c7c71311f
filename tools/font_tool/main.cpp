// font_tool: builds the fonts from their text-art sources.
//   font_tool <repository> [preview directory]
// writes assets/vexilune.fnt and platform/core/charset_data.cpp under the
// repository and, given a directory, PNG previews of both fonts into it.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/font_tool/font_source.h"
#include "tools/font_tool/preview.h"

namespace {

// What the show writes in the demo font (code page 437: 0x84 "ä", 0xEF "∩").
const std::vector<std::string> kShowTexts = {
    "esitt\x84\x84", "vorta\xEF" "99 demo", "..mutta eih\x84n t\x84m\x84 ole acidia!",
    "..no mutta johan kuulostaa paremmalta", "koodi, musiikki, grafiikka:", "tarnok",
    "..mutta t\x84st\x84h\x84n silti puuttuu jotain", "..nimitt\x84in aito happonaama!..", "oLdSkOol!",
    "oletteko muuten koskaan ajatelleet..", "..milt\x84 happokasvo n\x84ytt\x84isi..", ":n kanssa?", "aCieED!",
    "t\x84h\x84nkin kokonaisuuteen voisi lis\x84t\x84..", "..t\x84ysin aidot arskat..",
    "viel\x84 n\x84yt\x84mme acidnaaman..", "..ulkoavaruudesta..", "..sek\x84 fanaattisen..",
    "..acid-aatteen kannattajan", "aCiDHuMiS!", "kravent", "vexilune", "vorta\xEF" "99",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789 !\"#$%&'()*+,-./",
    ":;<=>?@[\\]^_`{|}~ \x84\x94\x86\x8E\x99\x8F\x82\x81",
};

// Lines in the look of the text screens, drawn in the 8×16 set.
const std::vector<std::string> kTextScreenSample = {
    "\xC9\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xBB \xD5\xCD\xCD\xD1\xCD\xCD\xB8 \xD6\xC4\xC4\xD2\xC4\xC4\xB7 \xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB",
    "\xBA" "ab \xBA cd\xBA \xB3  \xB3  \xB3 \xBA  \xBA  \xBA \xDF\xDF\xDC\xDC\xDD\xDE\xFE",
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9 \xC6\xCD\xCD\xD8\xCD\xCD\xB5 \xC7\xC4\xC4\xD7\xC4\xC4\xB6 \x01\x02\x03\x04\x05\x06\x07",
    "\xC8\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC \xD4\xCD\xCD\xCF\xCD\xCD\xBE \xD3\xC4\xC4\xD0\xC4\xC4\xBD \x10\x11\x12\x13\x14\x15\x18\x19\x1A\x1B",
    "\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF \xDC\xDC\xDC\xDC\xDC\xDC \xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB",
    "\xB3 ok \xB3 ab \xB3 \xDB    \xDB \xDD\xDE\xDD\xDE\xDF\xDF\xDC\xDC",
    "\xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xB4 \xDF\xDF\xDF\xDF\xDF\xDF vorta\xEF" "99",
    "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xD9 Sound Error: brak rules.",
    "The quick brown fox jumps over", "the lazy dog. 0123456789 (x+y)*2",
    "Sound Kit configuration: 220h", "esitt\x84\x84 \x8E\x99\x8F\x82\x81\x94\x86 \xE1\xF8\xF1",
};

// Binary mode keeps the bytes as given on platforms that translate line ends. An existing file is
// replaced. A path that cannot be opened, say in a directory that does not exist, leaves the
// stream failed, so the write does nothing and the result is false.
bool WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// Reports its own failures on stderr, so the caller only has to test the result. `rows` is the
// glyph height the text art must have.
std::optional<fonts::Font> LoadFont(const std::string& path, int rows) {
  const auto text = fonts::ReadTextFile(path);
  if (!text) {
    std::fprintf(stderr, "font_tool: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  std::string error;
  auto font = fonts::ParseFont(*text, rows, error);
  // The parser's message already holds the line number, so the path in front makes it "font_tool:
  // path: line N: what".
  if (!font) std::fprintf(stderr, "font_tool: %s: %s\n", path.c_str(), error.c_str());
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program name: 2 is a repository alone, 3 adds the preview directory. Wrong
  // usage exits with 2, a failed read, parse or write with 1.
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: font_tool <repository> [preview directory]\n");
    return 2;
  }
  const std::string root = argv[1];
  // Both sources are loaded before either is tested, so one run reports the errors of both.
  const auto charset = LoadFont(root + "/assets/src/charset8x16.txt", 16);
  const auto demo = LoadFont(root + "/assets/src/font8x8.txt", 8);
  if (!charset || !demo) return 1;
  // Only the 16-row set has a source of its own; its 8-row companion is derived here. The demo
  // font is a separate 8-row drawing.
  const fonts::Font charset8x8 = fonts::SampleFont8x8(*charset);
  const std::string table = fonts::CharSetSource(*charset, charset8x8);
  // The font goes out as bare glyph bytes without a header, 256 × 8 = 2048 of them. If this write
  // fails the table is not tried; if the table fails, the new font file is already in place.
  if (!WriteBytes(root + "/assets/vexilune.fnt", demo->bytes.data(), demo->bytes.size()) ||
      !WriteBytes(root + "/platform/core/charset_data.cpp", table.data(), table.size())) {
    std::fprintf(stderr, "font_tool: cannot write the generated files\n");
    return 1;
  }
  // Previews come last, so a failure here exits with 1 but leaves the generated files written.
  if (argc == 3) {
    const std::string dir = argv[2];
    // The first failure stops the chain. The braces are gap, scale and monitor aspect: gap 0 lets
    // the box-drawing characters join from line to line, while {3, 5, true} spaces the lines and
    // makes each pixel 5 wide and 6 tall.
    const bool ok = fonts::WriteGlyphGrid(*charset, 3, dir + "/charset8x16_grid.png") &&
                    fonts::WriteGlyphGrid(charset8x8, 3, dir + "/charset8x8_grid.png") &&
                    fonts::WriteTextSheet(*charset, kTextScreenSample, {0, 3, false}, dir + "/charset8x16_text.png") &&
                    fonts::WriteGlyphGrid(*demo, 3, dir + "/font8x8_grid.png") &&
                    fonts::WriteTextSheet(*demo, kShowTexts, {3, 5, true}, dir + "/font8x8_texts.png");
    if (!ok) {
      std::fprintf(stderr, "font_tool: cannot write the previews into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}

// Draws the nine pictures, checks each against its catalogue entry and writes them as PCX files.
//   picture_tool <source dir> <output dir> [contact sheet .png [directory for close-up views]]
// Or draws the desktop icon, the plain smiley, as a size × size PNG:
//   picture_tool --icon <size> <icon .png>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "tools/picture_tool/canvas.h"
#include "tools/picture_tool/catalogue.h"
#include "tools/picture_tool/contact_sheet.h"
#include "tools/picture_tool/faces.h"
#include "tools/picture_tool/lettering.h"
#include "tools/picture_tool/pack.h"
#include "tools/picture_tool/photo.h"

namespace picture_tool {
namespace {

// Each catalogue entry goes through Draw, Check, EncodePcx and WriteFile in that order, so a
// picture that fails its check is not written, though those before it already are. Failures travel
// as exceptions to main, which prints them and returns 1; unusable arguments return 2. The
// finished canvases are also kept for the contact sheet, made after the loop. Icon mode uses
// neither the catalogue nor Check.
Canvas DrawPalettePicture() {
  Canvas canvas = BlankCanvas();
  canvas.pixels.fill(0);
  return canvas;
}

Canvas Draw(const PictureSpec& entry, const std::string& source_dir) {
  const std::string lettering = source_dir + "/lettering.txt";
  // Building the table draws nothing; only the drawer picked below runs. The lambdas hold
  // references to this call's variables, which is sound because the table dies with the call.
  const std::map<std::string_view, std::function<Canvas()>> drawers = {
      {"photo.pcx", [&] { return DrawPhoto(source_dir + "/astronaut.png"); }},
      {"grouplogo.pcx", [&] { return DrawLogo(lettering, "kravent", entry.file); }},
      {"titlelogo.pcx", [&] { return DrawLogo(lettering, "vexilune", entry.file); }},
      {"palette.pcx", DrawPalettePicture},
      {"face1.pcx", DrawFace1},
      {"face2.pcx", DrawFace2},
      {"face3.pcx", DrawFace3},
      {"face4.pcx", DrawFace4},
      {"pack.pcx", DrawPack},
  };
  const auto it = drawers.find(entry.file);
  // A catalogue entry without a drawer stops the run instead of being skipped.
  if (it == drawers.end()) throw std::runtime_error("no drawing for " + std::string(entry.file));
  return it->second();
}

// All four edges must match exactly, so a drawing even one pixel too wide is refused. The message
// gives the box as drawn, not the one expected.
void Check(const PictureSpec& entry, const Canvas& canvas) {
  const Box box = OpaqueBox(canvas);
  if (box.left != entry.box.left || box.top != entry.box.top || box.right != entry.box.right ||
      box.bottom != entry.box.bottom) {
    throw std::runtime_error(std::string(entry.file) + ": visible box " + std::to_string(box.left) +
                             "," + std::to_string(box.top) + ".." + std::to_string(box.right) +
                             "," + std::to_string(box.bottom));
  }
  for (uint8_t index : canvas.pixels) {
    if (index != kTransparent && !IndexAllowed(entry, index)) {
      throw std::runtime_error(std::string(entry.file) + ": index " + std::to_string(index));
    }
  }
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A stream that failed to open stays failed through the write, so this one test covers both.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace
}  // namespace picture_tool

int main(int argc, char** argv) {
  using namespace picture_tool;
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    const int size = std::atoi(argv[2]);
    // atoi turns text without leading digits into 0, which this range refuses too.
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "picture_tool: icon size %s is not 16..1024\n", argv[2]);
      return 2;
    }
    try {
      WritePng(argv[3], DrawFaceIcon(size));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "picture_tool: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: picture_tool <source dir> <output dir> [sheet.png]\n"
                 "       picture_tool --icon <size> <icon.png>\n");
    return 2;
  }
  const std::string source_dir = argv[1];
  const std::string out_dir = argv[2];
  try {
    std::vector<SheetEntry> sheet;
    for (const PictureSpec& entry : Catalogue()) {
      Canvas canvas = Draw(entry, source_dir);
      Check(entry, canvas);
      const std::vector<uint8_t> bytes = EncodePcx(canvas);
      WriteFile(out_dir + "/" + std::string(entry.file), bytes);
      std::printf("%-14s %6zu bytes\n", std::string(entry.file).c_str(), bytes.size());
      sheet.push_back({std::string(entry.file), canvas});
      // The picture's own extension stays, so photo.pcx gives photo.pcx.png.
      if (argc > 4) WritePng(std::string(argv[4]) + "/" + std::string(entry.file) + ".png",
                             PictureView(canvas, 4));
    }
    // The font path lies in the output directory, yet no drawer above produces that file.
    if (argc > 3) WritePng(argv[3], ContactSheet(sheet, out_dir + "/vexilune.fnt"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picture_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}

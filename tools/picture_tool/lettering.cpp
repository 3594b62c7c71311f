// Reads the lettering description (letters as unions of polygons minus counters) and draws a word
// with a chrome fill: bright sky, a dark horizon below the middle, bright ground, bevelled edges.
#include "tools/picture_tool/lettering.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/picture_tool/catalogue.h"
#include "tools/picture_tool/render.h"
#include "tools/picture_tool/shapes.h"

namespace picture_tool {
namespace {

struct Letter {
  double width = 0;
  std::vector<Polygon> fills, cuts;
};

struct Lettering {
  double gap = 0;
  std::map<char, Letter> letters;
};

Polygon ParsePoints(std::istringstream& line) {
  Polygon polygon;
  std::string token;
  while (line >> token) {
    const size_t comma = token.find(',');
    if (comma == std::string::npos) throw std::runtime_error("bad point " + token);
    polygon.push_back({std::stod(token.substr(0, comma)), std::stod(token.substr(comma + 1))});
  }
  if (polygon.size() < 3) throw std::runtime_error("polygon with fewer than three points");
  return polygon;
}

Lettering ReadLettering(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Lettering lettering;
  Letter* current = nullptr;
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream line(text);
    std::string keyword;
    if (!(line >> keyword) || keyword[0] == '#') continue;
    if (keyword == "gap") {
      line >> lettering.gap;
    } else if (keyword == "letter") {
      char name = 0;
      line >> name;
      current = &lettering.letters[name];
      line >> current->width;
    } else if ((keyword == "poly" || keyword == "cut") && current) {
      (keyword == "poly" ? current->fills : current->cuts).push_back(ParsePoints(line));
    } else {
      throw std::runtime_error("lettering: cannot read line: " + text);
    }
  }
  return lettering;
}

struct PlacedLetter {
  const Letter* letter;
  double left;
};

bool InWord(const std::vector<PlacedLetter>& word, Point p) {
  if (p.y < 0 || p.y >= 20) return false;
  for (const PlacedLetter& placed : word) {
    const Point q{p.x - placed.left, p.y};
    if (q.x < 0 || q.x >= placed.letter->width) continue;
    bool inside = false;
    for (const Polygon& fill : placed.letter->fills) inside = inside || InPolygon(fill, q);
    for (const Polygon& cut : placed.letter->cuts) inside = inside && !InPolygon(cut, q);
    if (inside) return true;
  }
  return false;
}

// The chrome ramp by height in the letter, in 6-bit grey levels.
double ChromeLevel(double y) {
  const double t = y / 20.0;
  if (t < 0.52) return 54 - 30 * (t / 0.52);
  if (t < 0.62) return 12;
  return 22 + 30 * SmoothStep(0.62, 1.0, t);
}

Shader ChromeShader(std::vector<PlacedLetter> word) {
  return [word](double x, double y) -> Sample {
    const Point p{x, y};
    if (!InWord(word, p)) return {false, {}};
    const bool lit_edge = !InWord(word, {x - 1, y}) || !InWord(word, {x, y - 1});
    const bool dark_edge = !InWord(word, {x + 1, y}) || !InWord(word, {x, y + 1});
    if (lit_edge && y > 1.0) return {true, Grey(54)};
    if (dark_edge) return {true, Grey(ChromeLevel(y) * 0.45 + 4)};
    if (lit_edge) return {true, Grey(54)};
    return {true, Grey(ChromeLevel(y))};
  };
}

}  // namespace

Canvas DrawLogo(const std::string& lettering_path, const std::string& word, std::string_view file) {
  const Lettering lettering = ReadLettering(lettering_path);
  std::vector<PlacedLetter> placed;
  double left = 0;
  for (char c : word) {
    const auto it = lettering.letters.find(c);
    if (it == lettering.letters.end()) throw std::runtime_error(std::string("no letter ") + c);
    placed.push_back({&it->second, left});
    left += it->second.width + lettering.gap;
  }
  Canvas canvas = BlankCanvas();
  Render(canvas, SpecFor(file), ChromeShader(placed), {Grey(12), 0.0});
  return canvas;
}

}  // namespace picture_tool

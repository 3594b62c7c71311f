// Reads the lettering description (letters as unions of polygons minus counters) and draws a word
// with a chrome fill: bright sky, a dark horizon below the middle, bright ground, bevelled edges.
#include "tools/picture_tool/lettering.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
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

// The chrome ramp by height in the letter, in 6-bit grey levels: a bright band near the top, the
// sky darkening down to a dark horizon just below the middle, the ground brightening again.
double ChromeLevel(double y) {
  if (y < 2.0) return 34;
  if (y < 5.0) return 54;
  if (y < 10.0) return 44 - 28 * SmoothStep(5.0, 10.0, y);
  if (y < 11.5) return 12;
  return 20 + 32 * SmoothStep(11.5, 18.5, y);
}

// Whether any point at `reach` pixels from p, in the given directions, lies outside the word.
bool NearOutside(const std::vector<PlacedLetter>& word, Point p, double reach,
                 std::initializer_list<Point> directions) {
  for (Point d : directions)
    if (!InWord(word, {p.x + d.x * reach, p.y + d.y * reach})) return true;
  return false;
}

constexpr std::initializer_list<Point> kUpperLeft = {{-1, 0}, {0, -1}, {-0.7, -0.7}};
constexpr std::initializer_list<Point> kLowerRight = {{1, 0}, {0, 1}, {0.7, 0.7}};

// A dark outline a pixel wide inside the silhouette, then a bevel a pixel wide, brighter than the
// chrome where the edge faces the light (upper left).
Shader ChromeShader(std::vector<PlacedLetter> word) {
  return [word](double x, double y) -> Sample {
    const Point p{x, y};
    if (!InWord(word, p)) return {false, {}};
    if (NearOutside(word, p, 1.0, kUpperLeft) || NearOutside(word, p, 1.0, kLowerRight))
      return {true, Grey(12)};
    if (NearOutside(word, p, 2.0, kUpperLeft)) return {true, Grey(std::min(54.0, ChromeLevel(y) + 16))};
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

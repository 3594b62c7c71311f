// Reads the lettering description (letters built from polygons and ellipses, added and cut in
// order) and draws a word with a chrome fill: a bright band at the top, the sky darkening to a dark
// horizon below the middle, the ground brightening again, bevelled edges and a glint or two.
#include "tools/picture_tool/lettering.h"

#include <algorithm>
#include <cmath>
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

constexpr double kHeight = 20;

// One step of a letter's construction: a shape added to it or cut out of what is there so far.
struct Step {
  bool cut = false;
  Polygon polygon;            // when not empty
  Point centre{}, radii{};    // an ellipse otherwise
  bool Contains(Point p) const {
    return polygon.empty() ? EllipseMeasure(p, centre, radii.x, radii.y) < 1.0 : InPolygon(polygon, p);
  }
};

struct Letter {
  double width = 0;
  std::vector<Step> steps;
};

// A four-pointed star of the brightest grey, at x, y of the word, its arms `arm` pixels long.
struct Glint {
  Point at;
  double arm;
};

struct Lettering {
  double gap = 0;
  std::map<char, Letter> letters;
  std::map<std::string, std::vector<Glint>> glints;
};

Point ParsePoint(const std::string& token) {
  const size_t comma = token.find(',');
  if (comma == std::string::npos) throw std::runtime_error("bad point " + token);
  return {std::stod(token.substr(0, comma)), std::stod(token.substr(comma + 1))};
}

Polygon ParsePoints(std::istringstream& line) {
  Polygon polygon;
  std::string token;
  while (line >> token) polygon.push_back(ParsePoint(token));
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
      current->steps.push_back({keyword == "cut", ParsePoints(line)});
    } else if ((keyword == "disc" || keyword == "hole") && current) {
      std::string centre, radii;
      if (!(line >> centre >> radii)) throw std::runtime_error("lettering: cannot read line: " + text);
      current->steps.push_back({keyword == "hole", {}, ParsePoint(centre), ParsePoint(radii)});
    } else if (keyword == "glint") {
      std::string word, at;
      double arm = 0;
      if (!(line >> word >> at >> arm)) throw std::runtime_error("lettering: cannot read line: " + text);
      lettering.glints[word].push_back({ParsePoint(at), arm});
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

bool InLetter(const Letter& letter, Point q) {
  bool inside = false;
  for (const Step& step : letter.steps) {
    if (step.cut) {
      inside = inside && !step.Contains(q);
    } else {
      inside = inside || step.Contains(q);
    }
  }
  return inside;
}

bool InWord(const std::vector<PlacedLetter>& word, Point p) {
  if (p.y < 0 || p.y >= kHeight) return false;
  for (const PlacedLetter& placed : word) {
    const Point q{p.x - placed.left, p.y};
    if (q.x < 0 || q.x >= placed.letter->width) continue;
    if (InLetter(*placed.letter, q)) return true;
  }
  return false;
}

// The chrome ramp by height in the letter, in 6-bit grey levels: a bright band near the top, the
// sky darkening down to a dark horizon line just below the middle, the ground brightening again.
double ChromeLevel(double y) {
  if (y < 1.5) return 36;
  if (y < 4.5) return 54;
  if (y < 10.5) return 50 - 30 * SmoothStep(4.5, 10.5, y);
  if (y < 12.0) return 12;
  return 24 + 26 * SmoothStep(12.0, 18.5, y);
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
constexpr std::initializer_list<Point> kAround = {{-1, 0}, {0, -1}, {-0.7, -0.7}, {1, 0},
                                                  {0, 1},  {0.7, 0.7}, {0.7, -0.7}, {-0.7, 0.7}};

// How bright a glint is at p: 1 at its centre, fading along its two arms and in a small halo.
double GlintAt(const std::vector<Glint>& glints, Point p) {
  double best = 0;
  for (const Glint& g : glints) {
    const double dx = std::abs(p.x - g.at.x), dy = std::abs(p.y - g.at.y);
    const double horizontal = dy < 0.55 ? std::max(0.0, 1.0 - dx / g.arm) : 0.0;
    const double vertical = dx < 0.55 ? std::max(0.0, 1.0 - dy / (0.7 * g.arm)) : 0.0;
    const double halo = std::max(0.0, 1.0 - std::hypot(dx, dy) / 1.6);
    best = std::max({best, horizontal, vertical, halo});
  }
  return best;
}

// A dark outline a pixel wide inside the silhouette; inside it a bevel a pixel wide, bright where
// the edge faces the light (upper left) and dark where it faces away; the chrome in between; the
// glints over all of it.
Shader ChromeShader(std::vector<PlacedLetter> word, std::vector<Glint> glints) {
  return [word, glints](double x, double y) -> Sample {
    const Point p{x, y};
    if (!InWord(word, p)) return {false, {}};
    double level = ChromeLevel(y);
    if (NearOutside(word, p, 1.0, kAround)) {
      level = 12;
    } else if (NearOutside(word, p, 2.0, kUpperLeft)) {
      level = std::min(54.0, level + 18);
    } else if (NearOutside(word, p, 2.0, kLowerRight)) {
      level = std::max(12.0, level - 14);
    }
    level += (54.0 - level) * GlintAt(glints, p);
    return {true, Grey(level)};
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
  const auto glints = lettering.glints.find(word);
  Canvas canvas = BlankCanvas();
  Render(canvas, SpecFor(file), ChromeShader(placed, glints == lettering.glints.end() ? std::vector<Glint>{} : glints->second),
         {Grey(12), 0.0});
  return canvas;
}

}  // namespace picture_tool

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

// A cross of the brightest grey near x, y of the word, its arms `arm` pixels long.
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
// The darkest grey is kept for the rim facing away from the light: at 1× a
// wide dark band reads as mud.
double ChromeLevel(double y) {
  if (y < 1.5) return 44;
  if (y < 4.5) return 54;
  if (y < 10.5) return 52 - 28 * SmoothStep(4.5, 10.5, y);
  if (y < 12.0) return 18;
  return 28 + 24 * SmoothStep(12.0, 18.5, y);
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

// An outline a pixel wide inside the silhouette, the darkest grey only where it faces away from
// the light (lower right) and a dark grey elsewhere; inside it a bevel a pixel wide, bright where
// the edge faces the light (upper left) and darker where it faces away; the chrome in between.
Shader ChromeShader(std::vector<PlacedLetter> word) {
  return [word](double x, double y) -> Sample {
    const Point p{x, y};
    if (!InWord(word, p)) return {false, {}};
    double level = ChromeLevel(y);
    if (NearOutside(word, p, 1.0, kLowerRight)) {
      level = 12;
    } else if (NearOutside(word, p, 1.0, kAround)) {
      level = 20;
    } else if (NearOutside(word, p, 2.0, kUpperLeft)) {
      level = std::min(54.0, level + 18);
    } else if (NearOutside(word, p, 2.0, kLowerRight)) {
      level = std::max(16.0, level - 14);
    }
    return {true, Grey(level)};
  };
}

// The glints are drawn after sampling, so they stay crisp: a one-pixel cross of the brightest grey,
// its centre the opaque pixel within two of the glint's place whose neighbourhood is darkest, its
// arms as long as the glint's (the vertical ones 0.7 of that), on opaque pixels only.
void DrawGlints(Canvas& canvas, const std::vector<Glint>& glints) {
  constexpr uint8_t kBrightest = 155;
  const auto at = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return kTransparent;
    return canvas.pixels[static_cast<size_t>(y * kWidth + x)];
  };
  for (const Glint& g : glints) {
    const int gx = static_cast<int>(std::floor(g.at.x)), gy = static_cast<int>(std::floor(g.at.y));
    int best_x = -1, best_y = -1, best = 1 << 30;
    for (int y = gy - 2; y <= gy + 2; ++y) {
      for (int x = gx - 2; x <= gx + 2; ++x) {
        if (at(x, y) == kTransparent) continue;
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy);
        if (sum < best) {
          best = sum;
          best_x = x;
          best_y = y;
        }
      }
    }
    if (best_x < 0) continue;
    const int arm = std::max(1, static_cast<int>(std::lround(g.arm))),
              up = std::max(1, static_cast<int>(std::lround(0.7 * g.arm)));
    const auto put = [&](int x, int y) {
      if (at(x, y) != kTransparent) canvas.pixels[static_cast<size_t>(y * kWidth + x)] = kBrightest;
    };
    for (int d = -arm; d <= arm; ++d) put(best_x + d, best_y);
    for (int d = -up; d <= up; ++d) put(best_x, best_y + d);
  }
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
  Render(canvas, SpecFor(file), ChromeShader(placed), {Grey(20), 0.0});
  if (glints != lettering.glints.end()) DrawGlints(canvas, glints->second);
  return canvas;
}

}  // namespace picture_tool

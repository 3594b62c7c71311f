// The picture table the tool draws against and checks every result with.
#include "tools/picture_tool/catalogue.h"

#include <stdexcept>

namespace picture_tool {

// Holds one constant table and answers lookups by file name and by palette index. The table is
// built on the first call and lives until the program ends, so the references handed out stay
// valid. Index ranges include both ends, and none contains 255, which stays free to mean
// transparent.
const std::vector<PictureSpec>& Catalogue() {
  // file, visible box (left, top, right, bottom), palette indices drawn
  static const std::vector<PictureSpec> catalogue = {
      {"photo.pcx", {0, 0, 319, 199}, {{0, 254}}},
      {"grouplogo.pcx", {0, 0, 147, 19}, {{134, 155}}},
      {"titlelogo.pcx", {0, 0, 164, 19}, {{134, 155}}},
      {"palette.pcx", {0, 0, 319, 199}, {{0, 0}}},
      {"face1.pcx", {0, 0, 112, 112}, {{0, 0}, {29, 29}, {37, 63}}},
      {"face2.pcx",
       {0, 0, 112, 117},
       {{0, 0}, {29, 29}, {37, 63}, {66, 69}, {76, 79}, {84, 87}, {91, 95}}},
      {"face3.pcx",
       {0, 1, 111, 117},
       {{0, 1}, {3, 3}, {6, 6}, {8, 8}, {29, 29}, {37, 63}, {65, 69}, {76, 79}, {81, 87},
        {91, 95}, {99, 99}, {113, 113}, {129, 129}, {131, 131}, {133, 133}}},
      {"face4.pcx",
       {0, 0, 112, 112},
       {{0, 1}, {21, 21}, {26, 26}, {28, 29}, {33, 33}, {37, 63}, {65, 67}, {70, 70}, {73, 73},
        {113, 113}, {129, 129}, {131, 131}, {133, 133}, {135, 135}, {137, 137}, {143, 143}}},
      {"pack.pcx",
       {0, 0, 71, 90},
       {{0, 0}, {68, 68}, {72, 72}, {74, 74}, {76, 79}, {91, 95}, {99, 100}, {106, 106},
        {108, 108}}},
  };
  return catalogue;
}

bool IndexAllowed(const PictureSpec& entry, int index) {
  for (const IndexRange& r : entry.indices) {
    if (index >= r.first && index <= r.last) return true;
  }
  return false;
}

// Expands the ranges in table order, without sorting or removing duplicates; {0, 0}, {29, 29},
// {37, 63} gives 29 values. The table lists its ranges ascending and disjoint, so the result is
// too.
std::vector<int> AllowedIndices(const PictureSpec& entry) {
  std::vector<int> out;
  for (const IndexRange& r : entry.indices) {
    for (int i = r.first; i <= r.last; ++i) out.push_back(i);
  }
  return out;
}

// The name must match exactly, case included; an unknown one throws instead of returning an empty
// entry.
const PictureSpec& SpecFor(std::string_view file) {
  for (const PictureSpec& entry : Catalogue()) {
    if (entry.file == file) return entry;
  }
  throw std::runtime_error("no such picture: " + std::string(file));
}

}  // namespace picture_tool

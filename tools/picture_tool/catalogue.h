// The nine pictures: file names, visible boxes and the palette indices each may be drawn in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/picture_tool/canvas.h"

namespace picture_tool {

struct IndexRange {
  int first, last;
};

struct PictureSpec {
  std::string_view file;
  Box box;
  std::vector<IndexRange> indices;
};

const std::vector<PictureSpec>& Catalogue();
bool IndexAllowed(const PictureSpec& entry, int index);
std::vector<int> AllowedIndices(const PictureSpec& entry);
const PictureSpec& SpecFor(std::string_view file);

}  // namespace picture_tool

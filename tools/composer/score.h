// The score: one-bar phrases written as tracker text, and the arrangement
// that lays four bars a channel into each of the 25 patterns.
#pragma once

#include <vector>

#include "module.h"

namespace composer {

constexpr int kPositions = 25;

std::vector<Pattern> BuildPatterns();

}  // namespace composer

// The host-independent half of a safe replace: the temporaries' names.
#include "platform/core/replace_file.h"

#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLetters = 6;

}  // namespace

bool IsTemporaryOf(const std::string& name, const std::string& target) {
  if (name.size() != target.size() + 1 + kRandomLetters || !name.starts_with(target)) return false;
  if (name[target.size()] != '.') return false;
  return name.find_first_not_of(kNameLetters, target.size() + 1) == std::string::npos;
}

std::string RandomTemporaryName(const std::string& target, int attempt) {
  uint8_t random[kRandomLetters] = {};
  if (!RandomBytes(random, sizeof random)) {
    // No entropy to be had: the exclusive create still keeps the save safe.
    const uintptr_t mix = reinterpret_cast<uintptr_t>(&random) ^ static_cast<uintptr_t>(attempt) * 2654435761u;
    for (size_t i = 0; i < kRandomLetters; ++i) random[i] = static_cast<uint8_t>(mix >> (i * 5));
  }
  std::string name = target + ".";
  for (const uint8_t r : random) name += kNameLetters[r % kNameLetters.size()];
  return name;
}

}  // namespace platform

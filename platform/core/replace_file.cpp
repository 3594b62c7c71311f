// The host-independent half of a safe replace: the temporaries' names.
#include "platform/core/replace_file.h"

#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLetters = 6;
// What goes after the target's name: no one names a copy of their own so.
constexpr std::string_view kTemporaryInfix = ".vexilune-";

size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
  return path.find_last_of("/\\");
#else
  return path.rfind('/');
#endif
}

}  // namespace

bool IsTemporaryOf(const std::string& name, const std::string& target) {
  const size_t prefix = 1 + target.size() + kTemporaryInfix.size();
  if (name.size() != prefix + kRandomLetters || name[0] != '.') return false;
  if (name.compare(1, target.size(), target) != 0) return false;
  if (name.compare(1 + target.size(), kTemporaryInfix.size(), kTemporaryInfix) != 0) return false;
  return name.find_first_not_of(kNameLetters, prefix) == std::string::npos;
}

std::string RandomLetters(int attempt) {
  uint8_t random[kRandomLetters] = {};
  if (!RandomBytes(random, sizeof random)) {
    // No entropy to be had: the exclusive create still keeps the save safe.
    const uintptr_t mix = reinterpret_cast<uintptr_t>(&random) ^ static_cast<uintptr_t>(attempt) * 2654435761u;
    for (size_t i = 0; i < kRandomLetters; ++i) random[i] = static_cast<uint8_t>(mix >> (i * 5));
  }
  std::string letters;
  for (const uint8_t r : random) letters += kNameLetters[r % kNameLetters.size()];
  return letters;
}

std::string RandomTemporaryName(const std::string& target, int attempt) {
  const size_t slash = LastSeparator(target);
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(0, base) + "." + target.substr(base);
  name += kTemporaryInfix;
  return name + RandomLetters(attempt);
}

}  // namespace platform

// Replacing a file safely by a new one, as the sound kit saves SOUND.CFG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace music {

// The name of the temporary file beside `target` for attempt 0, 1, ...
using TemporaryNamer = std::function<std::string(const std::string& target, int attempt)>;
inline constexpr int kTemporaryAttempts = 64;

// `target` followed by a dot and six random letters and digits.
std::string RandomTemporaryName(const std::string& target, int attempt);

// Writes the new contents into a temporary file created exclusively beside
// `target` (never through a link or over an existing name), syncs it and
// renames it over `target`. Temporaries that killed saves left behind are
// removed first. Yields the kit's code: 0, 31 when no file could be
// created, written or renamed, 24 when closing it failed.
uint16_t ReplaceFile(const std::string& target, const std::function<bool(int fd)>& write_contents,
                     const TemporaryNamer& namer = RandomTemporaryName);

}  // namespace music

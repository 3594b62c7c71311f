// Replacing a file safely by a new one: the new contents go into a
// temporary file created exclusively beside the target (never through a
// link or over an existing name), are flushed to the disk and the
// temporary is then renamed over the target. Temporaries that killed saves
// left behind are removed first, unread: only names of the one pattern this
// program makes, so a user's copies beside the target (SOUND.CFG.backup,
// SOUND.CFG.bak001) are never touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The name of the temporary file beside `target` for attempt 0, 1, ...
using TemporaryNamer = std::function<std::string(const std::string& target, int attempt)>;
inline constexpr int kTemporaryAttempts = 64;

// In `target`'s directory, a dot, `target`'s own name, ".vexilune-" and six
// random letters and digits: SOUND.CFG's are .SOUND.CFG.vexilune-Xy3k9Q.
std::string RandomTemporaryName(const std::string& target, int attempt);

// Six random letters and digits (`attempt` varies them when the system has
// no random source).
std::string RandomLetters(int attempt);

enum class ReplaceOutcome { Replaced, CannotCreate, WriteFailed, CannotRename, CloseFailed };

// `write_contents` gets a descriptor open for writing (binary) on the
// temporary. Anything it still holds open on the target it closes before
// it returns: Windows renames nothing over an open file.
ReplaceOutcome ReplaceFileSafely(const std::string& target, const std::function<bool(int fd)>& write_contents,
                                 const TemporaryNamer& namer = RandomTemporaryName);

// True when `name` (no directory) is a name RandomTemporaryName could have
// made for the file named `target` (no directory).
bool IsTemporaryOf(const std::string& name, const std::string& target);

// Creates a new empty file named `stem`, six random letters and digits,
// then `suffix`; yields its name, or empty when none could be made.
std::string CreateUniqueFile(const std::string& stem, const std::string& suffix);

// Fills `bytes` from the system's random source; false when it has none.
bool RandomBytes(uint8_t* bytes, std::size_t size);

}  // namespace platform

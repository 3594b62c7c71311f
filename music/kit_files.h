// Replacing a file safely by a new one, as the sound kit saves SOUND.CFG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/replace_file.h"

namespace music {

using platform::kTemporaryAttempts;
using platform::RandomTemporaryName;
using platform::TemporaryNamer;

// platform::ReplaceFileSafely with the kit's code for its outcome: 0, 31
// when no file could be created, written or renamed, 24 when closing it
// failed.
uint16_t ReplaceFile(const std::string& target, const std::function<bool(int fd)>& write_contents,
                     const TemporaryNamer& namer = RandomTemporaryName);

}  // namespace music

// The sound kit's error codes and their messages.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace music {

inline constexpr uint16_t kErrorOk = 0;
inline constexpr uint16_t kErrorOutOfMemory = 2;
inline constexpr uint16_t kErrorInvalidModule = 15;
inline constexpr uint16_t kErrorChannelsNotOpen = 20;
inline constexpr uint16_t kErrorHardwareFailure = 21;
inline constexpr uint16_t kErrorInvalidArguments = 22;
inline constexpr uint16_t kErrorFileNotFound = 23;
inline constexpr uint16_t kErrorInvalidFileHandle = 24;
inline constexpr uint16_t kErrorEndOfFile = 29;
inline constexpr uint16_t kErrorUnableToWrite = 31;

inline constexpr int kSoundErrorCount = 38;
extern const std::array<std::string_view, kSoundErrorCount> kSoundErrorMessages;

// The message of `code`; a code past the table reads as "Undefined error".
std::string_view SoundErrorMessage(uint16_t code);

}  // namespace music

// The ProTracker loader's own checks, made before the player sees a file:
// the channel signature at byte 1080 and the length the header promises.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace music {

inline constexpr size_t kSignatureOffset = 1080;
inline constexpr size_t kModuleHeaderBytes = 1084;
inline constexpr int kMaxModuleChannels = 32;

// The channel count the signature names, or 0 when it names none.
int ChannelsFromSignature(std::string_view signature);

// The module's length from its header: 1084 bytes, the patterns up to the
// highest in the order table, the samples. 0, or the kit's error code (15
// for a signature it does not know, 29 for a header cut short).
uint16_t ModuleExtent(std::span<const uint8_t> header, size_t& extent, uint16_t& channel_count);

}  // namespace music

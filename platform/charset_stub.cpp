// Placeholder character set until the real one is generated.
#include <array>

#include "platform/charset.h"

namespace platform {
namespace {
const std::array<uint8_t, 4096> kBlank16{};
const std::array<uint8_t, 2048> kBlank8{};
}  // namespace
std::span<const uint8_t, 4096> CharSet8x16() { return kBlank16; }
std::span<const uint8_t, 2048> CharSet8x8() { return kBlank8; }
void AppendCp437AsUtf8(uint8_t byte, std::string& out) { out.push_back(byte < 128 ? static_cast<char>(byte) : '?'); }
uint8_t Cp437FromCodePoint(char32_t code_point) { return code_point < 128 ? static_cast<uint8_t>(code_point) : 0; }
}  // namespace platform

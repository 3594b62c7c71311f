// What the live window tests share: a command's output, and the program's
// window as the X server shows it, read back through xdotool and xwd.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace live_window {

// Row after row, three bytes a pixel: red, green, blue.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

inline std::string WindowId() { return CommandOutput("xdotool search --name '^vexilune$' | head -n1 | tr -d '\\n'"); }

// The window read back through xwd (a big-endian header, then 32-bit
// pixels); empty when there is no window or xwd gives another format.
inline Image WindowImage() {
  const std::string shot = CommandOutput("xwd -silent -id " + WindowId());
  if (shot.size() < 100) return {};
  auto field = [&shot](std::size_t offset) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(shot[offset + i]);
    return value;
  };
  const uint32_t header_size = field(0), width = field(16), height = field(20), bits_per_pixel = field(44);
  const uint32_t bytes_per_line = field(48), colours = field(76);
  if (bits_per_pixel != 32 || field(28) != 0) return {};
  Image image{static_cast<int>(width), static_cast<int>(height), {}};
  const std::size_t start = header_size + 12 * colours;
  if (shot.size() < start + std::size_t{bytes_per_line} * height) return {};
  image.rgb.resize(std::size_t{width} * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(shot.data()) + start + std::size_t{y} * bytes_per_line + x * 4;
      uint8_t* out = &image.rgb[(std::size_t{y} * width + x) * 3];
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
    }
  }
  return image;
}

}  // namespace live_window

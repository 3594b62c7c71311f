// render_wav: plays a module once through with libxmp at 44.1 kHz, with the
// show's stereo separation and volume, and writes a 16-bit stereo WAV.
// Usage: render_wav in.mod out.wav [channels]
// where channels, e.g. "0110", chooses which of the four channels sound.
#include <xmp.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/player/xmp_player.h"

namespace {

// The module is rendered frame by frame into one vector in memory, and the WAV is written only
// after the player is released, when the header's sizes are known.
constexpr int kRate_hz = 44100;

// Lowest byte first, as RIFF wants: 44100 (0xAC44) in four bytes goes out as 44 AC 00 00.
void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

void WriteWav(const char* path, const std::vector<int16_t>& frames) {
  std::ofstream out(path, std::ios::binary);
  const auto data_bytes = static_cast<uint32_t>(frames.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  PutLe(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 2, 2);
  PutLe(out, kRate_hz, 4);
  PutLe(out, kRate_hz * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, data_bytes, 4);
  out.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(data_bytes));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: render_wav in.mod out.wav [channels]\n");
    return 2;
  }
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, argv[1]) != 0) {
    std::fprintf(stderr, "render_wav: cannot load %s\n", argv[1]);
    return 1;
  }
  xmp_start_player(ctx, kRate_hz, 0);
  platform::ApplyShowSettings(ctx);
  if (argc == 4) {
    // "0110" mutes channels 0 and 3; any character but '0' lets its channel sound.
    for (int channel = 0; argv[3][channel] != '\0'; ++channel) {
      xmp_channel_mute(ctx, channel, argv[3][channel] == '0' ? 1 : 0);
    }
  }
  std::vector<int16_t> frames;
  xmp_frame_info info{};
  while (xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &info);
    // Leaving before the insert keeps the repeat's first frame out of the file.
    if (info.loop_count > 0) break;
    const auto* buffer = static_cast<const int16_t*>(info.buffer);
    // buffer_size counts bytes, hence the halving to samples.
    frames.insert(frames.end(), buffer, buffer + info.buffer_size / 2);
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  WriteWav(argv[2], frames);
  std::printf("%s: %.2f s\n", argv[2], static_cast<double>(frames.size()) / 2.0 / kRate_hz);
  return 0;
}

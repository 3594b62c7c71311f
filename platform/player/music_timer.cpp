// Lazy rendering against a clock, in blocks of at most one device buffer.
#include "platform/player/music_timer.h"

#include <algorithm>

namespace platform {

void StartClock(ClockedPlayback& playback, uint64_t now_us, uint64_t frame) {
  playback.running = true;
  playback.origin_us = now_us;
  playback.origin_frame = frame;
}

uint64_t ClockedFrameAt(const ClockedPlayback& playback, const OutputInfo& format, uint64_t now_us) {
  if (!playback.running || now_us < playback.origin_us) return playback.origin_frame;
  const uint64_t elapsed_us = now_us - playback.origin_us;
  // Split to keep the product in range over days of running.
  const uint64_t seconds = elapsed_us / 1'000'000;
  const uint64_t rest_us = elapsed_us % 1'000'000;
  return playback.origin_frame + seconds * format.rate_hz + rest_us * format.rate_hz / 1'000'000;
}

uint64_t CatchUp(ClockedPlayback& playback, XmpPlayer& player, const OutputInfo& format, uint64_t now_us,
                 const AudioSink& sink) {
  const uint64_t heard = ClockedFrameAt(playback, format, now_us);
  if (!playback.running) return heard;
  const uint32_t bytes_per_frame = format.BytesPerFrame();
  playback.scratch.resize(size_t{kMaxDeviceBufferFrames} * bytes_per_frame);
  // Past `heard` by at least one frame, so every tick that starts at or
  // before it has been published.
  while (player.NextFrame() <= heard) {
    const auto frames = static_cast<uint32_t>(std::min<uint64_t>(heard + 1 - player.NextFrame(), kMaxDeviceBufferFrames));
    player.Render(playback.scratch.data(), frames);
    if (sink) sink(std::span<const uint8_t>(playback.scratch.data(), size_t{frames} * bytes_per_frame), format);
  }
  return heard;
}

}  // namespace platform

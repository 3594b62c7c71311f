// Playback on a clock instead of an audio device: the module is rendered
// lazily, up to the frame the clock says is heard now, whenever the status
// is asked for. The "No Sound" device, a lost device and the headless PC.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/music_host.h"
#include "platform/player/xmp_player.h"

namespace platform {

struct ClockedPlayback {
  bool running = false;
  uint64_t origin_us = 0;     // clock reading at origin_frame
  uint64_t origin_frame = 0;  // output frame heard at origin_us
  std::vector<uint8_t> scratch;
};

void StartClock(ClockedPlayback& playback, uint64_t now_us, uint64_t frame);
// The frame the clock has reached at `now_us` (the origin frame while stopped).
uint64_t ClockedFrameAt(const ClockedPlayback& playback, const OutputInfo& format, uint64_t now_us);
// Renders everything up to and including the frame heard at `now_us`,
// handing it to `sink` when there is one; yields the heard frame.
uint64_t CatchUp(ClockedPlayback& playback, XmpPlayer& player, const OutputInfo& format, uint64_t now_us,
                 const AudioSink& sink);

}  // namespace platform

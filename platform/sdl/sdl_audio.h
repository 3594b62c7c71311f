// The audio output of the SDL front end: the default SDL audio device,
// pulling the stream in its callback on SDL's audio thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/music_host.h"

namespace platform {

// The music host of the window program: the stream host over an SDL device.
std::unique_ptr<MusicHost> MakeSdlMusicHost(const Pc& clock);

// Where the device stood at its last callback: the frames handed over before
// it, how many that callback handed over, and when (microseconds). Before
// the first callback nothing has been handed over.
struct DeviceMark {
  uint64_t frames_before = 0;
  uint64_t frames_handed = 0;
  uint64_t at_us = 0;
};

// The frame the device has brought to the speaker at `now_us`: what was
// handed over before the mark, plus what the device has played since of the
// buffer handed over at it (never more than that buffer, so nothing plays
// before the first callback however long the device has been open, and a
// device stopped with the program resumes where it stopped), less the frames
// the device still holds.
uint64_t DeviceFrameHeard(const DeviceMark& mark, uint64_t now_us, uint32_t rate_hz, uint32_t latency_frames);

}  // namespace platform

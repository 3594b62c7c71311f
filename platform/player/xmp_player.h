// The module player: libxmp renders the module one tick at a time into the
// output stream, and every tick is published with the frame it starts at.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/music_host.h"
#include "platform/core/music_ticks.h"

namespace platform {

// Stereo separation of the mix in percent: 100 is the Amiga's hard left and
// right, 0 is mono. At 50 a channel panned to one side is heard on the
// other 9.5 dB lower, which spares headphones the hard split.
inline constexpr int kStereoMixPercent = 50;
// The player's master volume in percent: 100, so the module's own levels
// are the loudness, and another player hears the mix the show plays.
inline constexpr int kMasterVolumePercent = 100;

// Sets libxmp's player as the show plays the module: ProTracker mode, the
// stereo separation, the master volume and cubic-spline interpolation
// (linear leaves images of the samples' treble above 7 kHz). `context` is
// an xmp_context whose player has been started. Every place that renders
// the module (the show, the capture, the page, render_wav, the tests)
// calls this once after xmp_start_player.
void ApplyShowSettings(void* context);

class XmpPlayer {
 public:
  XmpPlayer();
  ~XmpPlayer();
  XmpPlayer(const XmpPlayer&) = delete;
  XmpPlayer& operator=(const XmpPlayer&) = delete;

  bool Load(std::span<const uint8_t> bytes, std::string& error);
  void Release();
  bool Loaded() const { return loaded_; }

  // Threads: Load, Release, the starts, End and Render are called by one thread
  // at a time (the caller keeps them apart, as the stream host does with its
  // lock); Render may run on an audio thread, and ends the player itself when
  // the module stops. Started and StatusAt may be called from any thread
  // meanwhile; Format by the thread that starts the player.

  // Starts the player in `format` at `position`, row 0; the first frame it
  // renders is frame `first_frame` of the output stream.
  bool Start(const OutputInfo& format, uint16_t position, uint64_t first_frame);
  // The same for a mix nobody hears (the "No Sound" device): at `rate_hz`,
  // but mono, 8 bits and from the nearest sample, less than half the work
  // of the show's mix. Every tick starts at the same frame and plays the
  // same row as in the show's mix at that rate.
  bool StartUnheard(uint32_t rate_hz, uint16_t position, uint64_t first_frame);
  // The format Render writes in, as the last start set it.
  const OutputInfo& Format() const { return format_; }
  void End();
  // False once the module has ended, even while Render (on another thread)
  // has just ended it.
  bool Started() const { return started_.load(std::memory_order_acquire); }

  // Renders the next `frames` frames of the output stream into `out`.
  void Render(uint8_t* out, uint32_t frames);
  uint64_t NextFrame() const { return next_frame_; }

  // The status of the tick that plays at output frame `frame`.
  PlayStatus StatusAt(uint64_t frame) const;

 private:
  bool StartMix(const OutputInfo& format, uint16_t position, uint64_t first_frame, bool heard);
  void NextTick();

  void* context_ = nullptr;
  bool loaded_ = false;
  std::atomic<bool> started_{false};
  OutputInfo format_;
  const uint8_t* tick_data_ = nullptr;
  uint32_t tick_bytes_ = 0;
  uint32_t tick_offset_ = 0;
  uint64_t next_frame_ = 0;
  bool have_previous_ = false;
  PlayStatus previous_;
  TickRing ticks_;
};

}  // namespace platform

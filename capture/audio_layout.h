// Lays the rendered music out on the scanned-out frames as the show runs,
// handing each frame's audio on as soon as it is final, so that no more of
// the music is held than the frames still waiting need.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "capture/show_run.h"
#include "platform/core/music_host.h"

namespace capture {

class AudioLayout {
 public:
  // Receives the track's signed samples in order, a frame's worth at a
  // time, with the format (final by then).
  using Output = std::function<void(std::span<const uint8_t> samples, const AudioTrack& format)>;
  explicit AudioLayout(Output output) : output_(std::move(output)) {}

  // Music as the host renders it, from its output frame 0 on.
  void AddMusic(std::span<const uint8_t> bytes, const platform::OutputInfo& format);
  // The clock reading at which music frame 0 is heard.
  void SetOrigin(uint64_t origin_us);
  // A frame scanned out at `retrace`, in scan-out order.
  void AddFrame(uint64_t retrace);
  // The run is over: the frames still waiting get their audio, silence
  // where no music was rendered.
  void Finish();

  // The format (bytes empty): the music's, or 44.1 kHz 16-bit stereo
  // silence when none was rendered.
  const AudioTrack& Format() const { return format_; }
  // The first audio frame of each video frame, and one past the last.
  const std::vector<uint64_t>& FrameSamples() const { return frame_samples_; }
  // The rendered music still kept for frames to come.
  std::size_t HeldMusicBytes() const { return music_.size(); }

 private:
  void LayOut(bool final);
  bool LayOutFrame(uint64_t retrace, bool final);

  Output output_;
  AudioTrack format_;
  bool have_format_ = false;
  std::optional<uint64_t> origin_us_;
  std::deque<uint64_t> waiting_;   // retraces of the frames not yet laid out
  std::vector<uint8_t> music_;     // rendered music from frame music_first_ on
  int64_t music_first_ = 0;
  uint64_t laid_out_frames_ = 0;   // audio frames handed on
  std::vector<uint64_t> frame_samples_;
  std::vector<uint8_t> piece_;
};

}  // namespace capture

// The picture scanned out at retrace r is what the screen showed during the
// refresh that began at retrace r - 1 (what the program writes after a
// retrace shows in the refresh that follows it), so that frame carries the
// audio of [retrace r - 1, retrace r): with one frame per retrace the track
// plays at exactly the video's rate.
#include "capture/audio_layout.h"

#include <algorithm>

#include "platform/core/retrace.h"

namespace capture {

void AudioLayout::AddMusic(std::span<const uint8_t> bytes, const platform::OutputInfo& format) {
  format_.rate_hz = format.rate_hz;
  format_.channels = format.stereo ? 2 : 1;
  format_.bits = format.sixteen_bit ? 16 : 8;
  have_format_ = true;
  music_.insert(music_.end(), bytes.begin(), bytes.end());
  LayOut(false);
}

void AudioLayout::SetOrigin(uint64_t origin_us) {
  if (origin_us_) return;
  origin_us_ = origin_us;
  LayOut(false);
}

void AudioLayout::AddFrame(uint64_t retrace) {
  waiting_.push_back(retrace);
  LayOut(false);
}

void AudioLayout::Finish() {
  LayOut(true);
  frame_samples_.push_back(laid_out_frames_);
}

// Until the music's format and origin are known no frame can be placed;
// after that a frame waits until the music it covers has been rendered.
void AudioLayout::LayOut(bool final) {
  if (!final && !(have_format_ && origin_us_)) return;
  while (!waiting_.empty() && LayOutFrame(waiting_.front(), final)) waiting_.pop_front();
}

bool AudioLayout::LayOutFrame(uint64_t retrace, bool final) {
  const uint32_t rate = format_.rate_hz;
  const uint32_t frame_bytes = format_.BytesPerFrame();
  // Output frame f of the music is heard at origin + f / rate.
  const int64_t offset = origin_us_ ? static_cast<int64_t>((*origin_us_ * rate + 500'000) / 1'000'000) : 0;
  const uint64_t shown_from = retrace > 0 ? retrace - 1 : 0;
  const int64_t begin = static_cast<int64_t>(platform::retrace::StartFrame(shown_from, rate)) - offset;
  const int64_t end = static_cast<int64_t>(platform::retrace::StartFrame(shown_from + 1, rate)) - offset;
  const int64_t music_end = music_first_ + static_cast<int64_t>(music_.size() / frame_bytes);
  if (!final && end > music_end) return false;
  const int64_t total = end - begin;
  const int64_t before = std::clamp<int64_t>(-begin, 0, total);
  const int64_t heard_begin = std::clamp<int64_t>(begin, 0, music_end);
  const int64_t heard_end = std::clamp<int64_t>(end, 0, music_end);
  const int64_t after = total - before - (heard_end - heard_begin);
  const auto from = music_.begin() + (heard_begin - music_first_) * frame_bytes;
  const auto to = music_.begin() + (heard_end - music_first_) * frame_bytes;
  piece_.assign(static_cast<std::size_t>(before) * frame_bytes, 0);
  piece_.insert(piece_.end(), from, to);
  piece_.insert(piece_.end(), static_cast<std::size_t>(after) * frame_bytes, 0);
  frame_samples_.push_back(laid_out_frames_);
  laid_out_frames_ += static_cast<uint64_t>(total);
  if (!piece_.empty()) output_(piece_, format_);
  // Later frames start no earlier than this one: the music before it goes.
  music_.erase(music_.begin(), from);
  music_first_ = heard_begin;
  return true;
}

}  // namespace capture

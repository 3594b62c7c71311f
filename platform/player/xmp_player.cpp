// libxmp behind the module player. Ticks are rendered with xmp_play_frame so
// that each one's first frame in the output stream is known exactly.
#include "platform/player/xmp_player.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {
xmp_context Context(void* context) { return static_cast<xmp_context>(context); }
}  // namespace

void ApplyShowSettings(void* context) {
  xmp_set_player(Context(context), XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
  xmp_set_player(Context(context), XMP_PLAYER_MIX, kStereoMixPercent);
  xmp_set_player(Context(context), XMP_PLAYER_VOLUME, kMasterVolumePercent);
  xmp_set_player(Context(context), XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
}

XmpPlayer::XmpPlayer() : context_(xmp_create_context()) {}

// The player must stop before its module is released, and the context that holds both goes last.
XmpPlayer::~XmpPlayer() {
  End();
  Release();
  xmp_free_context(Context(context_));
}

// The old module is released first, so after a failed load nothing is loaded and the starts return
// false.
bool XmpPlayer::Load(std::span<const uint8_t> bytes, std::string& error) {
  Release();
  const int result = xmp_load_module_from_memory(Context(context_), bytes.data(), static_cast<long>(bytes.size()));
  if (result != 0) {
    error = result == -XMP_ERROR_FORMAT ? "unsupported module format" : "the module cannot be read";
    return false;
  }
  loaded_ = true;
  return true;
}

// Harmless when nothing is loaded; a player still running is ended before its module goes.
void XmpPlayer::Release() {
  End();
  if (loaded_) xmp_release_module(Context(context_));
  loaded_ = false;
}

bool XmpPlayer::Start(const OutputInfo& format, uint16_t position, uint64_t first_frame) {
  return StartMix(format, position, first_frame, true);
}

bool XmpPlayer::StartUnheard(uint32_t rate_hz, uint16_t position, uint64_t first_frame) {
  return StartMix(OutputInfo{rate_hz, false, false, 0, 0}, position, first_frame, false);
}

// Also serves as a restart: a running player is ended first, and every false return leaves the
// player stopped.
bool XmpPlayer::StartMix(const OutputInfo& format, uint16_t position, uint64_t first_frame, bool heard) {
  End();
  if (!loaded_) return false;
  int flags = 0;
  if (!format.sixteen_bit) flags |= XMP_FORMAT_8BIT;
  if (!format.stereo) flags |= XMP_FORMAT_MONO;
  if (xmp_start_player(Context(context_), static_cast<int>(format.rate_hz), flags) != 0) return false;
  ApplyShowSettings(context_);
  // Must follow ApplyShowSettings, which would set the spline again.
  if (!heard) xmp_set_player(Context(context_), XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  // After the last position the song starts over at position 0, whatever
  // the module's restart byte says.
  xmp_module_info info{};
  xmp_get_module_info(Context(context_), &info);
  if (info.mod != nullptr) info.mod->rst = 0;
  if (position != 0) xmp_set_position(Context(context_), position);
  format_ = format;
  tick_data_ = nullptr;
  // An empty tick makes the first Render fetch one at once.
  tick_bytes_ = tick_offset_ = 0;
  next_frame_ = first_frame;
  have_previous_ = false;
  previous_ = PlayStatus{};
  ticks_.Clear();
  // Set last, with release order, so a thread that reads true from Started also sees the ring
  // cleared.
  started_.store(true, std::memory_order_release);
  return true;
}

// Does nothing to a player already ended. The published ticks stay, so StatusAt still answers for
// frames rendered but not yet heard.
void XmpPlayer::End() {
  if (started_.load(std::memory_order_relaxed)) xmp_end_player(Context(context_));
  started_.store(false, std::memory_order_release);
}

// Plays one tick and publishes where it starts and what it plays.
void XmpPlayer::NextTick() {
  // Cleared before the call, so a failure leaves zero bytes, which Render takes as the end of the
  // module.
  tick_offset_ = 0;
  tick_bytes_ = 0;
  if (xmp_play_frame(Context(context_)) != 0) return;
  xmp_frame_info frame{};
  xmp_get_frame_info(Context(context_), &frame);
  // The buffer is libxmp's own and holds only until its next frame, so Render uses up a tick
  // before asking for another.
  tick_data_ = static_cast<const uint8_t*>(frame.buffer);
  tick_bytes_ = static_cast<uint32_t>(std::max(frame.buffer_size, 0));

  PlayStatus now = previous_;
  now.position = static_cast<uint16_t>(frame.pos);
  now.pattern = static_cast<uint16_t>(frame.pattern);
  now.row = static_cast<uint16_t>(frame.row);
  now.speed = static_cast<uint16_t>(frame.speed);
  now.tempo = static_cast<uint16_t>(frame.bpm);
  // A row's first tick has frame number 0: at speed 6, one tick in six counts a row. The first
  // tick after a start always counts.
  const bool new_row = !have_previous_ || frame.frame == 0;
  if (new_row) ++now.rows_started;
  // Only a step back to a lower position counts as a loop, not a repeat within one position. The
  // count wraps from 255 to 0.
  if (have_previous_ && now.position < previous_.position) {
    now.loop_count = static_cast<uint16_t>((now.loop_count + 1) & 0xFF);
  }
  previous_ = now;
  have_previous_ = true;
  // The tick before is fully copied by now, so next_frame_ is exactly where this one starts.
  ticks_.Publish(TickEntry{next_frame_, now});
}

// Calls and ticks need not line up. With ticks of 882 frames, a call for 1024 copies 882, then 142
// of the next tick, and leaves 740 for the next call.
void XmpPlayer::Render(uint8_t* out, uint32_t frames) {
  const uint32_t bytes_per_frame = format_.BytesPerFrame();
  uint32_t wanted = frames * bytes_per_frame;
  while (wanted > 0) {
    if (!started_.load(std::memory_order_relaxed)) {
      std::memset(out, 0, wanted);
      // Silence advances the stream too, so frame numbers stay in step with the output.
      next_frame_ += wanted / bytes_per_frame;
      return;
    }
    if (tick_offset_ >= tick_bytes_) {
      NextTick();
      if (tick_bytes_ == 0) {
        // The player has nothing more to give: silence from here on.
        End();
        // The next pass finds the player stopped and fills the rest with silence.
        continue;
      }
    }
    const uint32_t take = std::min(wanted, tick_bytes_ - tick_offset_);
    std::memcpy(out, tick_data_ + tick_offset_, take);
    out += take;
    tick_offset_ += take;
    wanted -= take;
    next_frame_ += take / bytes_per_frame;
  }
}

PlayStatus XmpPlayer::StatusAt(uint64_t frame) const {
  TickEntry entry;
  if (!ticks_.Find(frame, entry)) return PlayStatus{};
  return entry.status;
}

}  // namespace platform

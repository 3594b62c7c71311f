// The stream music host: the player behind an output's pull, or on the
// timer when there is no output.
#include "platform/player/stream_host.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/core/pc.h"
#include "platform/player/music_timer.h"
#include "platform/player/xmp_player.h"

namespace platform {
namespace {

class StreamMusicHost final : public MusicHost, private StreamSource {
 public:
  StreamMusicHost(const Pc& clock, std::unique_ptr<AudioStream> stream) : clock_(clock), stream_(std::move(stream)) {}
  ~StreamMusicHost() override {
    Stop();
    ReleaseModule();
    CloseOutput();
    stream_.reset();
  }

  bool OutputAvailable() override { return open_ || stream_->CanOpen(); }

  bool OpenOutput(const OutputRequest& request, OutputInfo& info, std::string& error) override {
    // Clears open_ first, so a silent request or a failed Open leaves Play on the timer.
    CloseOutput();
    OutputInfo format;
    format.rate_hz = std::clamp(request.rate_hz, kMinMixingRateHz, kMaxMixingRateHz);
    format.stereo = request.stereo;
    format.sixteen_bit = request.sixteen_bit;
    format.buffer_frames = DeviceBufferFrames(format.rate_hz);
    {
      // Set before the stream opens, so a Fill during Open already finds a valid format and a
      // count from zero.
      const std::lock_guard<std::mutex> lock(render_);
      format_ = format;
      frames_filled_ = 0;
    }
    if (!request.silent) {
      OutputRequest clamped = request;
      clamped.rate_hz = format.rate_hz;
      OutputInfo obtained = format;
      if (!stream_->Open(clamped, *this, obtained, error)) return false;
      const std::lock_guard<std::mutex> lock(render_);
      // The stream may settle on another format than asked; rendering and frame arithmetic must
      // follow the obtained one.
      format_ = obtained;
      open_ = true;
    }
    info = format_;
    return true;
  }

  bool LoadModule(std::span<const uint8_t> bytes, std::string& error) override {
    const std::lock_guard<std::mutex> lock(render_);
    return player_.Load(bytes, error);
  }

  bool Play(uint16_t position) override {
    if (!open_) {
      // "No Sound": nobody hears the mix, only its ticks count.
      if (!player_.StartUnheard(format_.rate_hz, position, 0)) return false;
      StartClock(timer_, clock_.RunningMicros(), 0);
      return true;
    }
    {
      const std::lock_guard<std::mutex> lock(render_);
      if (!player_.Start(format_, position, frames_filled_)) return false;
      playing_.store(true, std::memory_order_release);
    }
    // An output that renders ahead starts at once rather than at the next
    // status.
    (void)stream_->Played();
    return true;
  }

  PlayStatus Status() override {
    if (!player_.Started()) return PlayStatus{};
    if (open_) {
      const HeardPosition heard = stream_->Played();
      if (!heard.lost) {
        const uint64_t lead_frames = kPictureLeadUs * format_.rate_hz / 1'000'000;
        return player_.StatusAt(heard.frame + lead_frames);
      }
      FallBackToTimer(heard.frame);
    }
    return player_.StatusAt(CatchUp(timer_, player_, player_.Format(), clock_.RunningMicros() + kPictureLeadUs, {}));
  }

  void Stop() override {
    if (open_) stream_->Discard();
    const std::lock_guard<std::mutex> lock(render_);
    // Cleared under the lock that Fill holds while rendering, so later pulls get silence and never
    // reach an ended player.
    playing_.store(false, std::memory_order_release);
    player_.End();
    timer_.running = false;
  }

  void ReleaseModule() override {
    const std::lock_guard<std::mutex> lock(render_);
    player_.Release();
  }

  void CloseOutput() override {
    stream_->Close();
    open_ = false;
    playing_.store(false, std::memory_order_release);
  }

  void OutputLost() override {
    if (open_) FallBackToTimer(stream_->Played().frame);
  }

 private:
  // From here on the player belongs to the program's thread and the timer,
  // which goes on from what was heard last.
  void FallBackToTimer(uint64_t heard_frame) {
    // Leaves the player started, unlike Stop, so the timer can carry on with the same song.
    CloseOutput();
    if (player_.Started()) StartClock(timer_, clock_.RunningMicros(), heard_frame);
  }

  void Fill(uint8_t* out, uint32_t frames) override {
    const std::lock_guard<std::mutex> lock(render_);
    if (playing_.load(std::memory_order_relaxed)) {
      player_.Render(out, frames);
    } else {
      std::memset(out, 0, std::size_t{frames} * format_.BytesPerFrame());
    }
    // Silence counts too, which keeps this equal to the frames handed to the output since it was
    // opened.
    frames_filled_ += frames;
  }

  bool Playing() const override { return playing_.load(std::memory_order_acquire); }

  const Pc& clock_;
  std::unique_ptr<AudioStream> stream_;
  bool open_ = false;                   // program's thread
  std::mutex render_;                   // held by Fill, and by whoever changes what it reads
  OutputInfo format_;                   // written under render_ only
  uint64_t frames_filled_ = 0;          // under render_
  std::atomic<bool> playing_{false};
  XmpPlayer player_;
  ClockedPlayback timer_;  // program's thread
};

}  // namespace

std::unique_ptr<MusicHost> MakeStreamMusicHost(const Pc& clock, std::unique_ptr<AudioStream> stream) {
  return std::make_unique<StreamMusicHost>(clock, std::move(stream));
}

}  // namespace platform

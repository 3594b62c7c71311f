// The stream music host over a scripted audio output: what it does when no
// output opens, with "No Sound", on an output and when the output is lost,
// and the "No Sound" timer across a stall of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mod_builder.h"
#include "platform/core/real_time_pc.h"
#include "platform/player/stream_host.h"

namespace {

using platform::HeardPosition;
using platform::OutputInfo;
using platform::OutputRequest;
using platform::PlayStatus;

// Speed 6 at tempo 125: a row every 120 ms, 5292 frames at 44.1 kHz; the
// patterns are numbered as their positions.
std::vector<uint8_t> SteadyModule() {
  test_support::ModBuilder mod;
  mod.orders = {0, 1, 2, 3};
  for (int p = 0; p < 4; ++p) mod.cells.push_back({p, 0, 0, 428, 1, 0, 0});
  return mod.Build();
}
constexpr uint64_t kRowFrames = 5292;
constexpr uint64_t kRowUs = 120'000;
constexpr uint64_t kLeadFrames = platform::kPictureLeadUs * 44'100 / 1'000'000;

// A PC on a clock the test moves. Its sleeps jump to their deadline, or, once
// `stall_ns` is set, that much past it: the program stopped in its sleep.
class SteppedPc final : public platform::RealTimePc {
 public:
  SteppedPc() : RealTimePc(1'000'000'000) {}
  uint64_t now_ns = 1'000'000'000;
  uint64_t stall_ns = 0;

 protected:
  uint64_t NowNs() const override { return now_ns; }
  void SleepUntilNs(uint64_t deadline_ns) override {
    now_ns = std::max(now_ns, deadline_ns) + stall_ns;
    stall_ns = 0;
  }
  void PumpEvents(bool) override {}
  void ScanOut() override {}
};

// An output whose position the test sets; the test pulls samples as the
// device would.
class ScriptedStream final : public platform::AudioStream {
 public:
  struct Log {
    int opens = 0, closes = 0;
    platform::StreamSource* source = nullptr;
  };
  ScriptedStream(Log& log, bool opens, HeardPosition& position) : log_(log), opens_(opens), position_(position) {}
  bool Open(const OutputRequest&, platform::StreamSource& source, OutputInfo&, std::string& error) override {
    ++log_.opens;
    if (!opens_) {
      error = "no device here";
      return false;
    }
    log_.source = &source;
    return true;
  }
  HeardPosition Played() override { return position_; }
  void Close() override {
    ++log_.closes;
    log_.source = nullptr;
  }

 private:
  Log& log_;
  bool opens_;
  HeardPosition& position_;
};

uint32_t RowsAt(uint64_t frame) { return static_cast<uint32_t>(frame / kRowFrames) + 1; }

TEST(StreamHost, EachOutputStateGivesTheStatusOfWhatIsHeard) {
  struct Case {
    std::string name;
    bool silent;
    bool device_opens;
    bool lost_at_first_status;
  };
  const std::vector<Case> cases = {
      {"No Sound: the timer", true, true, false},
      {"an output: its position", false, true, false},
      {"an output lost: the timer from what was heard", false, true, true},
  };
  for (const Case& c : cases) {
    SteppedPc pc;
    ScriptedStream::Log log;
    HeardPosition position{3 * kRowFrames + 10, 0, c.lost_at_first_status};
    auto host = platform::MakeStreamMusicHost(pc, std::make_unique<ScriptedStream>(log, c.device_opens, position));
    OutputRequest request;
    request.silent = c.silent;
    OutputInfo info;
    std::string error;
    ASSERT_TRUE(host->OpenOutput(request, info, error)) << c.name << ": " << error;
    EXPECT_EQ(log.opens, c.silent ? 0 : 1) << c.name;
    ASSERT_TRUE(host->LoadModule(SteadyModule(), error)) << error;
    ASSERT_TRUE(host->Play(0)) << c.name;
    if (log.source != nullptr) {
      // The device pulls eight rows ahead of what it plays.
      std::vector<uint8_t> block(8 * kRowFrames * info.BytesPerFrame());
      log.source->Fill(block.data(), static_cast<uint32_t>(8 * kRowFrames));
    }
    pc.Delay(static_cast<uint32_t>(2 * kRowUs / 1000));
    const PlayStatus first = host->Status();
    const uint64_t expected_frame = c.silent ? 2 * kRowFrames + kLeadFrames : position.frame + kLeadFrames;
    EXPECT_EQ(first.rows_started, RowsAt(expected_frame)) << c.name;
    // A second later: the timer has run on; a device that has not called
    // back has not moved.
    pc.Delay(1000);
    const PlayStatus later = host->Status();
    const uint64_t later_frame = c.silent || c.lost_at_first_status ? expected_frame + 44'100 : expected_frame;
    EXPECT_NEAR(later.rows_started, RowsAt(later_frame), 1) << c.name;
    EXPECT_EQ(log.closes > 0 && log.source == nullptr, c.lost_at_first_status || c.silent) << c.name;
    host->Stop();
  }
}

TEST(StreamHost, NoOutputOpeningGivesTheOutputsReason) {
  SteppedPc pc;
  ScriptedStream::Log log;
  HeardPosition position;
  auto host = platform::MakeStreamMusicHost(pc, std::make_unique<ScriptedStream>(log, false, position));
  OutputInfo info;
  std::string error;
  EXPECT_FALSE(host->OpenOutput(OutputRequest{}, info, error));
  EXPECT_EQ(error, "no device here");
  EXPECT_EQ(log.opens, 1);
  EXPECT_EQ(log.source, nullptr);
}

// A card stops with the program and plays on from where it stopped; the
// "No Sound" timer does the same. The clock itself still counts the stall.
TEST(StreamHost, NoSoundResumesWhereItStoppedAfterAStall) {
  SteppedPc pc;
  ScriptedStream::Log log;
  HeardPosition position;
  auto host = platform::MakeStreamMusicHost(pc, std::make_unique<ScriptedStream>(log, true, position));
  OutputRequest request;
  request.silent = true;
  OutputInfo info;
  std::string error;
  ASSERT_TRUE(host->OpenOutput(request, info, error));
  ASSERT_TRUE(host->LoadModule(SteadyModule(), error));
  ASSERT_TRUE(host->Play(0));
  for (int i = 0; i < 100; ++i) pc.WaitVerticalRetrace();
  const PlayStatus before = host->Status();
  const uint64_t clock_before = pc.ClockMicros();
  pc.stall_ns = 5'000'000'000;  // SIGSTOP for 5 s, then SIGCONT
  pc.WaitVerticalRetrace();
  const PlayStatus after = host->Status();
  EXPECT_GE(pc.ClockMicros() - clock_before, 5'000'000u);
  EXPECT_LE(after.rows_started - before.rows_started, 1u) << "one refresh on, not five seconds";
  EXPECT_EQ(after.position, before.position);
  // And it keeps time as before from there.
  pc.Delay(1200);
  EXPECT_NEAR(host->Status().rows_started, after.rows_started + 10, 1);
  host->Stop();
}

}  // namespace

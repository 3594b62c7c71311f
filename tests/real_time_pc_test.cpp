// The real-clock PC's waits: which scan-outs a front end may answer from
// what it took before, because the program has not run since.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/real_time_pc.h"

namespace {

// A PC on a clock that jumps to each sleep's deadline, noting at every
// scan-out whether it was told that nothing of the program's ran since the
// scan-out before a wait.
class NotingPc final : public platform::RealTimePc {
 public:
  NotingPc() : RealTimePc(1'000'000'000) {}
  std::vector<bool> rescans;

 protected:
  uint64_t NowNs() const override { return now_ns_; }
  void SleepUntilNs(uint64_t deadline_ns) override { now_ns_ = std::max(now_ns_, deadline_ns); }
  void PumpEvents(bool) override {}
  void ScanOut() override { rescans.push_back(TakeRescanAfterWait()); }

 private:
  uint64_t now_ns_ = 1'000'000'000;
};

TEST(RealTimePc, OnlyTheScanOutThatEndsARetraceWaitFollowsOneWithNothingDrawnBetween) {
  NotingPc pc;
  pc.WaitVerticalRetrace();
  pc.WaitVerticalRetrace();
  EXPECT_EQ(pc.rescans, (std::vector<bool>{false, true, false, true}));
  // A delay's scan-outs each follow a sleep with no scan-out before it.
  pc.rescans.clear();
  pc.Delay(50);
  ASSERT_GE(pc.rescans.size(), 3u);
  EXPECT_EQ(std::count(pc.rescans.begin(), pc.rescans.end(), true), 0);
}

}  // namespace

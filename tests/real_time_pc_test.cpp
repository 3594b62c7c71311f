// The real-clock PC's waits: when within a retrace wait the front end is
// asked to scan out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/real_time_pc.h"

namespace {

// A PC on a clock that jumps to each sleep's deadline, noting its sleeps
// ('s') and scan-outs ('o') in order.
class NotingPc final : public platform::RealTimePc {
 public:
  NotingPc() : RealTimePc(1'000'000'000) {}
  std::string steps;

 protected:
  uint64_t NowNs() const override { return now_ns_; }
  void SleepUntilNs(uint64_t deadline_ns) override {
    now_ns_ = std::max(now_ns_, deadline_ns);
    steps += 's';
  }
  void PumpEvents(bool) override {}
  void ScanOut() override { steps += 'o'; }

 private:
  uint64_t now_ns_ = 1'000'000'000;
};

TEST(RealTimePc, ARetraceWaitScansOutBeforeItsSleepAndAfterItOnlyInTextMode) {
  NotingPc pc;
  pc.SetGraphicsMode();
  pc.WaitVerticalRetrace();
  pc.WaitVerticalRetrace();
  EXPECT_EQ(pc.steps, "osos");
  // The text cursor blinks on the clock: the scan-out after the wait can
  // differ from the one before it.
  pc.SetTextMode();
  pc.steps.clear();
  pc.WaitVerticalRetrace();
  EXPECT_EQ(pc.steps, "oso");
  // A delay scans out once after each retrace it sleeps to.
  pc.steps.clear();
  pc.Delay(50);
  ASSERT_GE(pc.steps.size(), 6u);
  EXPECT_EQ(pc.steps.find("oo"), std::string::npos) << pc.steps;
  EXPECT_EQ(pc.steps.front(), 's');
}

}  // namespace

// The retrace grid every backend paces by: exact starts, the next retrace
// after a time, the nearest one, and audio frames, from retrace 0 to the far
// end of the 64-bit range.
#include "platform/core/retrace.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

namespace retrace = platform::retrace;

// Starts are rounded down from n * 1796e9 / 125875 ns. Retrace 70 is at 998768619.66, hence
// 998768619; 70 times a rounded period of 14268123 would fall 9 ns short. At 2^32 the product is
// about 7.7e21, beyond 64 bits, and the 2^40 start fits only an unsigned 64-bit value.
TEST(RetraceGrid, StartsFallOnTheExactRefreshGrid) {
  struct Case {
    const char* name;
    uint64_t n;
    uint64_t start_ns;
  };
  const Case cases[] = {
      {"retrace 0", 0, 0},
      {"retrace 1", 1, 14'268'123},
      {"last before one second", 70, 998'768'619},
      {"first after one second", 71, 1'013'036'742},
      {"about the show's end", 13'160, 187'768'500'496},
      {"past 64-bit n·1796e9", 10'000'000, 142'681'231'380'337},
      {"2^32 retraces", 4'294'967'296ull, 61'281'122'253'155'908ull},
      {"2^40 retraces", 1'099'511'627'776ull, 15'687'967'296'807'912'611ull},
  };
  for (const Case& c : cases) EXPECT_EQ(retrace::StartNs(c.n), c.start_ns) << c.name;
  EXPECT_NEAR(retrace::kHz, 70.0863, 1e-4);
  EXPECT_EQ(retrace::kRefreshUs, 14'268u);
}

// A time exactly on a start belongs to that retrace, so the answer is the one after it; one
// nanosecond earlier gives the retrace itself.
TEST(RetraceGrid, NextAfterIsTheFirstRetraceStrictlyLater) {
  const uint64_t samples[] = {0, 1, 70, 71, 13'160, 10'000'000, 4'294'967'296ull, 1'099'511'627'776ull};
  for (const uint64_t n : samples) {
    const uint64_t start = retrace::StartNs(n);
    EXPECT_EQ(retrace::NextAfter(start), n + 1) << n;
    // Retrace 0 starts at 0, where start - 1 would wrap to the largest 64-bit value.
    if (start > 0) {
      EXPECT_EQ(retrace::NextAfter(start - 1), n) << n;
    }
  }
  EXPECT_EQ(retrace::NextAfter(1'000'000'000), 71u);
}

TEST(RetraceGrid, NearestRoundsToTheClosestStart) {
  // Whole division gives 7134061, just under the true midpoint of about 7134061.57, so the checks
  // stay one nanosecond to either side of it.
  const uint64_t half = retrace::StartNs(1) / 2;
  EXPECT_EQ(retrace::Nearest(0), 0u);
  EXPECT_EQ(retrace::Nearest(half - 1), 0u);
  EXPECT_EQ(retrace::Nearest(half + 1), 1u);
  for (const uint64_t n : {1ull, 71ull, 13'160ull, 10'000'000ull, 4'294'967'296ull}) {
    EXPECT_EQ(retrace::Nearest(retrace::StartNs(n)), n) << n;
    EXPECT_EQ(retrace::Nearest(retrace::StartNs(n) + half - 1), n) << n;
  }
}

// At 44100 Hz retrace 1 falls on frame 629.22 and retrace 13160 on 8280590.87; both drop the
// fraction.
TEST(RetraceGrid, AudioFramesAtARetraceRoundDown) {
  EXPECT_EQ(retrace::StartFrame(0, 44'100), 0u);
  EXPECT_EQ(retrace::StartFrame(1, 44'100), 629u);
  EXPECT_EQ(retrace::StartFrame(13'160, 44'100), 8'280'590u);
  // 125875 refreshes last exactly 1796 s.
  EXPECT_EQ(retrace::StartFrame(125'875, 44'100), 1796ull * 44'100);
  EXPECT_EQ(retrace::StartFrame(125'875ull * 1'000'000, 49'170), 1796ull * 49'170 * 1'000'000);
}

}  // namespace

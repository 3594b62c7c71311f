// The vertical retrace of mode 13h, the clock every backend paces the show
// by: 800 dots × 449 lines at the 25.175 MHz dot clock, so one refresh lasts
// 359200/25175000 = 1796/125875 s (70.086 Hz). Retrace n begins at
// n·1796/125875 s, on a fixed grid from time 0, in exact integer arithmetic.
#pragma once

#include <cstdint>

namespace platform::retrace {

inline constexpr uint64_t kDotClockHz = 25'175'000;
inline constexpr uint64_t kDotsPerRefresh = 800 * 449;
// The refresh period in seconds, kPeriodNumerator / kPeriodDenominator, in
// lowest terms.
inline constexpr uint64_t kPeriodNumerator = 1796;
inline constexpr uint64_t kPeriodDenominator = 125'875;
static_assert(kPeriodNumerator * kDotClockHz == kPeriodDenominator * kDotsPerRefresh);

inline constexpr double kHz = static_cast<double>(kDotClockHz) / static_cast<double>(kDotsPerRefresh);

namespace detail {
using Wide = unsigned __int128;
inline constexpr uint64_t kNsPerSecond = 1'000'000'000;
}  // namespace detail

// The start of retrace n, in nanoseconds, rounded down. Exact for every n a
// 64-bit result can hold (about 580 years of retraces).
constexpr uint64_t StartNs(uint64_t n) {
  return static_cast<uint64_t>(detail::Wide{n} * kPeriodNumerator * detail::kNsPerSecond / kPeriodDenominator);
}

// The first retrace that begins strictly after `t_ns`.
constexpr uint64_t NextAfter(uint64_t t_ns) {
  auto n = static_cast<uint64_t>(detail::Wide{t_ns} * kPeriodDenominator /
                                 (detail::Wide{kPeriodNumerator} * detail::kNsPerSecond));
  while (StartNs(n) <= t_ns) ++n;
  return n;
}

// The retrace whose start lies nearest to `t_ns` (a half rounds up).
constexpr uint64_t Nearest(uint64_t t_ns) {
  const detail::Wide period_scaled = detail::Wide{kPeriodNumerator} * detail::kNsPerSecond;
  return static_cast<uint64_t>((detail::Wide{t_ns} * kPeriodDenominator + period_scaled / 2) / period_scaled);
}

// The audio frame at `rate_hz` that plays when retrace n begins, rounded down.
constexpr uint64_t StartFrame(uint64_t n, uint32_t rate_hz) {
  return static_cast<uint64_t>(detail::Wide{n} * kPeriodNumerator * rate_hz / kPeriodDenominator);
}

// One refresh in whole microseconds, rounded down (14 268 µs).
inline constexpr uint64_t kRefreshUs = StartNs(1) / 1000;

}  // namespace platform::retrace

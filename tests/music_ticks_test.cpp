// The ring of rendered ticks under a writer that never pauses: every read
// yields the fields of one tick, the tick that starts at or before the frame.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/music_ticks.h"

namespace {

// Every field of tick k is a function of k, so a read that mixes two ticks
// shows up as fields that disagree with its start frame.
platform::TickEntry Tick(uint64_t k) {
  platform::TickEntry entry;
  entry.start_frame = k * 7;
  entry.status.position = static_cast<uint16_t>(k / 64 % 128);
  entry.status.pattern = static_cast<uint16_t>(k / 64 % 100);
  entry.status.row = static_cast<uint16_t>(k % 64);
  entry.status.speed = static_cast<uint16_t>(1 + k % 31);
  entry.status.tempo = static_cast<uint16_t>(32 + k % 200);
  entry.status.loop_count = static_cast<uint16_t>(k / 8192 % 256);
  entry.status.rows_started = static_cast<uint32_t>(k);
  return entry;
}

TEST(TickRing, FindsTheTickThatStartsAtOrBeforeTheFrame) {
  platform::TickRing ring;
  platform::TickEntry found;
  EXPECT_FALSE(ring.Find(100, found)) << "nothing before the first tick";
  for (uint64_t k = 1; k <= 3; ++k) ring.Publish(Tick(k));
  EXPECT_FALSE(ring.Find(6, found));
  for (const auto& [frame, tick] : {std::pair<uint64_t, uint64_t>{7, 1}, {13, 1}, {14, 2}, {20, 2}, {21, 3}, {1000, 3}}) {
    ASSERT_TRUE(ring.Find(frame, found)) << frame;
    EXPECT_EQ(found.start_frame, Tick(tick).start_frame) << frame;
    EXPECT_EQ(found.status, Tick(tick).status) << frame;
  }
}

// Reads just behind the writer, as the status is read while the audio
// thread renders ahead; run under ThreadSanitizer too.
TEST(TickRing, ReadsUnderAConstantWriterNeverMixTwoTicks) {
  struct Case {
    const char* name;
    uint64_t ticks_behind;
  };
  for (const Case c : {Case{"the newest tick", 0}, Case{"a few ticks back", 3}}) {
    platform::TickRing ring;
    std::atomic<uint64_t> written{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      for (uint64_t k = 0; !stop.load(std::memory_order_relaxed) && k < 4'000'000; ++k) {
        ring.Publish(Tick(k));
        written.store(k + 1, std::memory_order_release);
      }
      stop.store(true);
    });
    uint64_t reads = 0, hits = 0;
    bool consistent = true;
    while (!stop.load() && consistent) {
      const uint64_t newest = written.load(std::memory_order_acquire);
      if (newest <= c.ticks_behind) continue;
      const uint64_t wanted = newest - 1 - c.ticks_behind;
      platform::TickEntry found;
      ++reads;
      if (!ring.Find(wanted * 7 + 3, found)) continue;
      ++hits;
      const uint64_t k = found.start_frame / 7;
      consistent = found.start_frame == k * 7 && k >= wanted && found.status == Tick(k).status;
      EXPECT_TRUE(consistent) << c.name << ": wanted tick " << wanted << ", got start " << found.start_frame
                              << " row " << found.status.row << " rows started " << found.status.rows_started;
    }
    stop.store(true);
    writer.join();
    EXPECT_GT(hits, 1000u) << c.name;
    EXPECT_GT(hits, reads * 9 / 10) << c.name;
  }
}

}  // namespace

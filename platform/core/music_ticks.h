// The ticks the player has rendered, each with the output frame it starts
// at: written by the thread that renders, read by the thread that asks what
// is heard. Lock-free; a reader never sees fields of two different ticks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/core/music_host.h"
#include "platform/core/seq_lock.h"

namespace platform {

struct TickEntry {
  uint64_t start_frame = 0;
  PlayStatus status;
};

class TickRing {
 public:
  // About ten seconds of ticks at the fastest tempo: far more than the
  // output runs ahead of what is heard.
  static constexpr uint64_t kSlots = 1024;

  // Writer side (one thread at a time).
  void Publish(const TickEntry& entry);
  // Only while no reader or writer runs.
  void Clear();

  // The last tick that starts at or before `frame`; false before the first.
  bool Find(uint64_t frame, TickEntry& entry) const;

 private:
  // A slot names the tick it holds (its number plus one; 0 while empty), so
  // a reader can tell a slot the writer has moved on to a later tick.
  struct Stamped {
    uint64_t tick_plus_one = 0;
    TickEntry entry;
  };
  bool Read(uint64_t index, TickEntry& entry) const;

  std::array<SeqLock<Stamped>, kSlots> slots_{};
  std::atomic<uint64_t> published_{0};
};

}  // namespace platform

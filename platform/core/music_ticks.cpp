// A ring of rendered ticks, each slot sequence-locked and stamped with the
// number of the tick it holds, so a reader can tell a slot rewritten under it.
#include "platform/core/music_ticks.h"

namespace platform {
void TickRing::Publish(const TickEntry& entry) {
  const uint64_t index = published_.load(std::memory_order_relaxed);
  slots_[index % kSlots].Store(Stamped{index + 1, entry});
  published_.store(index + 1, std::memory_order_release);
}

void TickRing::Clear() {
  for (SeqLock<Stamped>& slot : slots_) slot.Store(Stamped{});
  published_.store(0, std::memory_order_release);
}

bool TickRing::Read(uint64_t index, TickEntry& entry) const {
  Stamped stamped;
  if (!slots_[index % kSlots].TryLoad(stamped) || stamped.tick_plus_one != index + 1) return false;
  entry = stamped.entry;
  return true;
}

bool TickRing::Find(uint64_t frame, TickEntry& entry) const {
  const uint64_t count = published_.load(std::memory_order_acquire);
  const uint64_t oldest = count > kSlots ? count - kSlots : 0;
  for (uint64_t index = count; index > oldest; --index) {
    TickEntry candidate;
    // A slot rewritten under us: what we look for is older than the ring.
    if (!Read(index - 1, candidate)) return false;
    if (candidate.start_frame <= frame) {
      entry = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace platform

// A sequence-locked ring of rendered ticks: each slot carries the number of
// the tick it holds, so a reader can tell a slot that was rewritten under it.
#include "platform/core/music_ticks.h"

namespace platform {
namespace {

// position 16 | pattern 16 | row 8 | speed 8 | tempo 8 | loop count 8
uint64_t Pack(const PlayStatus& s) {
  return uint64_t{s.position} | uint64_t{s.pattern} << 16 | uint64_t{static_cast<uint8_t>(s.row)} << 32 |
         uint64_t{static_cast<uint8_t>(s.speed)} << 40 | uint64_t{static_cast<uint8_t>(s.tempo)} << 48 |
         uint64_t{static_cast<uint8_t>(s.loop_count)} << 56;
}

PlayStatus Unpack(uint64_t packed, uint32_t rows_started) {
  PlayStatus s;
  s.position = static_cast<uint16_t>(packed);
  s.pattern = static_cast<uint16_t>(packed >> 16);
  s.row = static_cast<uint8_t>(packed >> 32);
  s.speed = static_cast<uint8_t>(packed >> 40);
  s.tempo = static_cast<uint8_t>(packed >> 48);
  s.loop_count = static_cast<uint8_t>(packed >> 56);
  s.rows_started = rows_started;
  return s;
}

}  // namespace

void TickRing::Publish(const TickEntry& entry) {
  const uint64_t index = published_.load(std::memory_order_relaxed);
  Slot& slot = slots_[index % kSlots];
  slot.sequence.store(2 * index + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  slot.start_frame.store(entry.start_frame, std::memory_order_relaxed);
  slot.packed.store(Pack(entry.status), std::memory_order_relaxed);
  slot.rows_started.store(entry.status.rows_started, std::memory_order_relaxed);
  slot.sequence.store(2 * index + 2, std::memory_order_release);
  published_.store(index + 1, std::memory_order_release);
}

void TickRing::Clear() {
  for (Slot& slot : slots_) slot.sequence.store(0, std::memory_order_relaxed);
  published_.store(0, std::memory_order_release);
}

bool TickRing::Read(uint64_t index, TickEntry& entry) const {
  const Slot& slot = slots_[index % kSlots];
  const uint64_t before = slot.sequence.load(std::memory_order_acquire);
  if (before != 2 * index + 2) return false;
  const uint64_t start = slot.start_frame.load(std::memory_order_relaxed);
  const uint64_t packed = slot.packed.load(std::memory_order_relaxed);
  const uint32_t rows = slot.rows_started.load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (slot.sequence.load(std::memory_order_relaxed) != before) return false;
  entry.start_frame = start;
  entry.status = Unpack(packed, rows);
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

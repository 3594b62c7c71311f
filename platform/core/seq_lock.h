// A value written by one thread and read by others without a lock: the
// reader retries (or gives up) when a write ran under it, so it never sees
// half of one value and half of the next.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform {

template <class T>
class SeqLock {
  static_assert(std::is_trivially_copyable_v<T>, "the value is copied word by word");

 public:
  // One writer at a time (the caller's thread owns the writing side).
  void Store(const T& value) {
    std::array<uint64_t, kWords> words{};
    std::memcpy(words.data(), &value, sizeof(T));
    const uint64_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    // Release stores of the words, rather than a fence: a reader that sees
    // any word of this write also sees the odd sequence stored before it.
    for (std::size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_release);
    sequence_.store(s + 2, std::memory_order_release);
  }

  // Any thread. False when a write was under way or ran during the read.
  bool TryLoad(T& value) const {
    const uint64_t before = sequence_.load(std::memory_order_acquire);
    if ((before & 1) != 0) return false;
    std::array<uint64_t, kWords> words{};
    // Acquire loads keep the second read of the sequence after them.
    for (std::size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != before) return false;
    std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
    return true;
  }

  // Any thread; spins while a write is under way (a write is a few stores).
  T Load() const {
    T value{};
    while (!TryLoad(value)) {
    }
    return value;
  }

 private:
  static constexpr std::size_t kWords = (sizeof(T) + 7) / 8;
  std::atomic<uint64_t> sequence_{0};
  std::array<std::atomic<uint64_t>, kWords> words_{};
};

}  // namespace platform

// Run-time services of the program: ending the program with an exit code,
// the heap with its limit, and the pseudo-random generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace platform {

// Thrown to end the program; the entry point turns it into the exit status.
// Nothing between the thrower and main() catches it.
struct ProgramExit {
  int code = 0;
};

// Ends the program as the run time does on its own failures: the line
// "Runtime error N" on standard error, exit status N (203: heap overflow).
[[noreturn]] void RunError(int code);
// Writes that line only and yields N, for the entry point to return.
int ReportRunError(int code);

inline constexpr int kHeapOverflow = 203;

// A write to a closed pipe (`vexilune | head`) or past the file-size limit
// (`ulimit -f`) fails as a write instead of killing the process without a
// word: the sound kit then reports "Unable to write file", and a lost line
// on the console is only lost. For the entry point, before anything runs.
void IgnoreWriteSignals();

// The program's heap. Blocks come from the host allocator, but a test can set
// a capacity to make the heap run out the way a 640 KB machine would.
struct Heap {
  std::size_t capacity_bytes = std::numeric_limits<std::size_t>::max();
  std::size_t used_bytes = 0;
};

// A block of `bytes` bytes (contents undefined), or RunError(203).
uint8_t* HeapAllocate(Heap& heap, std::size_t bytes);
void HeapRelease(Heap& heap, uint8_t* block, std::size_t bytes);

// A linear congruential generator in the style of the DOS run times:
// seed := seed * 134775813 + 1, Random(k) = high 32 bits of seed * k.
struct Random {
  uint32_t seed = 0;
};

inline uint16_t RandomBelow(Random& random, uint16_t bound) {
  random.seed = random.seed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(random.seed) * bound) >> 32);
}

}  // namespace platform

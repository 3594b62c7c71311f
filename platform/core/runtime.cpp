// Run-time services: exit, heap.
#include "platform/core/runtime.h"

#include <csignal>
#include <new>

namespace platform {
namespace {

// Every block starts on a cache line, as the display memory does: the C
// library's copy of 64,000 bytes took 24 µs instead of about 2 on the build
// machine when the destination started 9 to 25 bytes past the source,
// modulo 4096 (so the frame's presentation, now and then, by where the heap
// put the frame buffer). Starts that differ by multiples of 64 took 2.0 to 2.5 µs.
constexpr std::align_val_t kBlockAlignment{64};

}  // namespace

void RunError(int code) { throw ProgramExit{ReportRunError(code)}; }

void IgnoreWriteSignals() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int ReportRunError(int code) {
  std::fprintf(stderr, "Runtime error %d\n", code);
  std::fflush(stderr);
  return code;
}

uint8_t* HeapAllocate(Heap& heap, std::size_t bytes) {
  if (bytes > heap.capacity_bytes - heap.used_bytes) RunError(kHeapOverflow);
  auto* block = new (kBlockAlignment, std::nothrow) uint8_t[bytes];
  if (block == nullptr) RunError(kHeapOverflow);
  heap.used_bytes += bytes;
  return block;
}

void HeapRelease(Heap& heap, uint8_t* block, std::size_t bytes) {
  if (block == nullptr) return;
  ::operator delete[](block, kBlockAlignment);
  heap.used_bytes -= bytes;
}

}  // namespace platform

// Run-time services: exit, heap.
#include "platform/core/runtime.h"

#include <new>

namespace platform {

void RunError(int code) {
  std::fprintf(stderr, "Runtime error %d\n", code);
  std::fflush(stderr);
  throw ProgramExit{code};
}

uint8_t* HeapAllocate(Heap& heap, std::size_t bytes) {
  if (bytes > heap.capacity_bytes - heap.used_bytes) RunError(kHeapOverflow);
  auto* block = new (std::nothrow) uint8_t[bytes];
  if (block == nullptr) RunError(kHeapOverflow);
  heap.used_bytes += bytes;
  return block;
}

void HeapRelease(Heap& heap, uint8_t* block, std::size_t bytes) {
  if (block == nullptr) return;
  delete[] block;
  heap.used_bytes -= bytes;
}

}  // namespace platform

// Display surface, frame buffer, palette access and frame pacing.
#include "video/display.h"

#include <algorithm>

namespace video {

// A view that owns nothing: it needs AllocateFrameBuffer to have run, and ends with
// ReleaseFrameBuffer.
Surface FrameBuffer(Display& display) { return Surface(display.frame_buffer, kSurfaceBytes); }

Surface Screen(Display& display) { return display.pc->DisplayMemory(); }

void BuildRowOffsets(Display& display) {
  // The last row starts at 199 * 320 = 63680, so every offset fits in 16 bits. Until this has run
  // the table is all zeros and PlotPixel would put every row on row 0.
  for (int y = 0; y < kRows; ++y) display.row_offsets[y] = static_cast<uint16_t>(y * kColumns);
}

void AllocateFrameBuffer(Display& display, platform::Heap& heap) {
  display.frame_buffer = platform::HeapAllocate(heap, kSurfaceBytes);
}

void ReleaseFrameBuffer(Display& display, platform::Heap& heap) {
  // After an odd number of presentations the heap block is on screen: the
  // adapter takes its own block back with the same picture.
  if (display.pc != nullptr && display.frame_buffer == display.pc->OwnDisplayMemory()) {
    CopySurface(Screen(display), FrameBuffer(display));
    display.frame_buffer = display.pc->ExchangeDisplayMemory(display.frame_buffer);
  }
  platform::HeapRelease(heap, display.frame_buffer, kSurfaceBytes);
  display.frame_buffer = nullptr;
}

void SetGraphicsMode(Display& display) { display.pc->SetGraphicsMode(); }

void SetTextMode(Display& display) { display.pc->SetTextMode(); }

void ClearSurface(uint8_t colour, Surface target) { std::fill(target.begin(), target.end(), colour); }

void PlotPixel(const Display& display, int16_t x, int16_t y, uint8_t colour, Surface target) {
  // The row table has rows 0..199 only; the sum wraps at 16 bits, so x = -1
  // on row 0 is offset 65535, off the surface.
  if (y < 0 || y >= kRows) return;
  // x is not clipped to the row: x = 320 on row 0 lands on the first pixel of row 1.
  WriteSurfaceByte(target, static_cast<uint16_t>(display.row_offsets[y] + x), colour);
}

void CopySurface(Surface source, Surface destination) {
  std::copy(source.begin(), source.end(), destination.begin());
}

void CapturePalette(Display& display, PaletteSnapshot& snapshot) {
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < platform::kPaletteEntries; ++i) snapshot[i] = ReadPaletteEntry(display, static_cast<uint8_t>(i));
}

void WaitVerticalRetrace(Display& display) { display.pc->WaitVerticalRetrace(); }

// The buffer and the screen trade blocks instead of copying 64000 bytes:
// nothing reads the picture shown until now once the retrace has scanned it
// out (the monitor keeps its own copy), so its block can be cleared for the
// next frame.
void PresentFrame(Display& display) {
  WaitVerticalRetrace(display);
  display.frame_buffer = display.pc->ExchangeDisplayMemory(display.frame_buffer);
  ClearSurface(0, FrameBuffer(display));
}

}  // namespace video

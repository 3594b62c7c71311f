// The 320×200 display: surfaces, the frame buffer every frame is composed
// in, the palette ports and frame pacing by the vertical retrace.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/pc.h"
#include "platform/core/runtime.h"

namespace video {

inline constexpr int kSurfaceBytes = platform::kScreenBytes;
inline constexpr int kRows = platform::kScreenHeight;
inline constexpr int kColumns = platform::kScreenWidth;

// 320×200 bytes, row-major, addressed by 16-bit offsets.
using Surface = std::span<uint8_t, kSurfaceBytes>;
using RowOffsets = std::array<uint16_t, kRows>;
// All 256 palette entries as read back from the ports (6-bit values).
using PaletteSnapshot = std::array<platform::Rgb6, platform::kPaletteEntries>;

struct Display {
  platform::Pc* pc = nullptr;
  RowOffsets row_offsets{};
  // Present between allocate and release: the heap block, or the adapter's
  // own block while the heap block is on screen (PresentFrame swaps them).
  uint8_t* frame_buffer = nullptr;
};

Surface FrameBuffer(Display& display);
Surface Screen(Display& display);

void BuildRowOffsets(Display& display);
void AllocateFrameBuffer(Display& display, platform::Heap& heap);
void ReleaseFrameBuffer(Display& display, platform::Heap& heap);

void SetGraphicsMode(Display& display);
void SetTextMode(Display& display);

void ClearSurface(uint8_t colour, Surface target);
void PlotPixel(const Display& display, int16_t x, int16_t y, uint8_t colour, Surface target);
void CopySurface(Surface source, Surface destination);

// The byte at a 16-bit offset, dropped when it lies at 64000 or beyond.
inline void WriteSurfaceByte(Surface target, uint16_t offset, uint8_t colour) {
  if (offset < kSurfaceBytes) target[offset] = colour;
}

// The palette ports, one entry at a time (the fades call these 256 times a frame).
inline platform::Rgb6 ReadPaletteEntry(Display& display, uint8_t index) { return display.pc->ReadPalette(index); }
inline void WritePaletteEntry(Display& display, uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  display.pc->WritePalette(index, red, green, blue);
}

// Reads all 256 entries the display holds now, in index order.
void CapturePalette(Display& display, PaletteSnapshot& snapshot);

void WaitVerticalRetrace(Display& display);
// Retrace wait, the frame buffer's picture onto the screen, clear of the
// buffer. Spans of the frame buffer and the screen taken before it are stale.
void PresentFrame(Display& display);

}  // namespace video

// The page's sharp scaling, compiled for its inner loops: each row of the
// picture that changed since the last call is spread across the device width
// (a column map with the weight of the next pixel in 128ths), then each
// device row is copied from one spread row or blended from two. page.js
// lays out the memory and makes the maps.
#include <stdint.h>
#include <string.h>
#include <wasm_simd128.h>

// `next` 128ths of b and the rest of a, byte by byte, sixteen at a time.
static void Blend(const uint8_t* a, const uint8_t* b, uint8_t* out, int bytes, int next) {
  const v128_t own = wasm_i16x8_splat((int16_t)(128 - next));
  const v128_t theirs = wasm_i16x8_splat((int16_t)next);
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const v128_t p = wasm_v128_load(a + i);
    const v128_t q = wasm_v128_load(b + i);
    const v128_t low = wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(p), own),
                                                     wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(q), theirs)),
                                      7);
    const v128_t high = wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(p), own),
                                                      wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(q), theirs)),
                                       7);
    wasm_v128_store(out + i, wasm_u8x16_narrow_i16x8(low, high));
  }
  for (; i < bytes; ++i) out[i] = (uint8_t)((a[i] * (128 - next) + b[i] * next) >> 7);
}

// Whether anything changed; `changed` has a byte per picture row and one
// more that stays 0.
__attribute__((export_name("scale"))) int Scale(const uint32_t* pixels, uint32_t* last, uint32_t* spread, uint32_t* out,
                                                uint8_t* changed, const int32_t* column, const int32_t* column_next,
                                                const int32_t* line, const int32_t* line_next, int width, int height,
                                                int picture_width, int picture_height, int fresh) {
  int any = 0;
  for (int row = 0; row < picture_height; ++row) {
    const uint32_t* from = pixels + row * picture_width;
    uint32_t* kept = last + row * picture_width;
    changed[row] = fresh || memcmp(from, kept, (size_t)picture_width * 4) != 0;
    if (!changed[row]) continue;
    any = 1;
    memcpy(kept, from, (size_t)picture_width * 4);
    uint32_t* to = spread + row * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = from[column[x]];
      const uint32_t next = (uint32_t)column_next[x];
      if (next == 0) {
        to[x] = p;
        continue;
      }
      const uint32_t q = from[column[x] + 1];
      const uint32_t own = 128 - next;
      to[x] = ((((p & 0xff00ffu) * own + (q & 0xff00ffu) * next) >> 7) & 0xff00ffu) |
              (((((p >> 8) & 0xff00ffu) * own + ((q >> 8) & 0xff00ffu) * next) << 1) & 0xff00ff00u);
    }
  }
  if (!any) return 0;
  for (int y = 0; y < height; ++y) {
    const int row = line[y];
    const int next = line_next[y];
    if (!changed[row] && (next == 0 || !changed[row + 1])) continue;
    const uint32_t* p = spread + row * width;
    if (next == 0) {
      memcpy(out + y * width, p, (size_t)width * 4);
    } else {
      Blend((const uint8_t*)p, (const uint8_t*)(p + width), (uint8_t*)(out + y * width), width * 4, next);
    }
  }
  return 1;
}

// Where the memory page.js lays out begins.
extern unsigned char __heap_base;
__attribute__((export_name("heap_base"))) uintptr_t HeapBase(void) { return (uintptr_t)&__heap_base; }

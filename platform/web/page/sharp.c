// The page's sharp scaling, compiled for its inner loops: what changed in
// each row of the picture since the last call is spread across the device
// width (a column map with the weight of the next pixel in 128ths), then
// those columns of each device row are copied from one spread row or
// blended from two. sharp.js lays out the memory and makes the maps.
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

// The picture is compared in pieces of kPiece pixels of a row, so that a
// frame that changes a few pixels here and there (the stars) is scaled
// there only.
enum { kPiece = 8 };

// Whether `count` pixels differ, four at a time (the library's memcmp goes
// byte by byte).
static int Differ(const uint32_t* a, const uint32_t* b, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    if (wasm_v128_any_true(wasm_v128_xor(wasm_v128_load(a + i), wasm_v128_load(b + i)))) return 1;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return 1;
  }
  return 0;
}

// Copies or blends the device columns [x, end) of device row `y`.
static void DeviceRow(const uint32_t* spread, uint32_t* out, int width, int y, int row, int next, int x, int end) {
  const uint32_t* p = spread + row * width + x;
  uint32_t* to = out + y * width + x;
  if (next == 0) {
    memcpy(to, p, (size_t)(end - x) * 4);
  } else {
    Blend((const uint8_t*)p, (const uint8_t*)(p + width), (uint8_t*)to, (end - x) * 4, next);
  }
}

// Scales what changed since the last call (everything when `fresh`) and
// gives the device rectangle written in `dirty` (left, top, right, bottom),
// empty when nothing changed. `changed` has a byte per piece of each picture
// row and a row more that stays 0; `piece_columns` the device columns each
// piece reaches (first and end, pairs), made here when `fresh`.
__attribute__((export_name("scale"))) void Scale(const uint32_t* pixels, uint32_t* last, uint32_t* spread,
                                                 uint32_t* out, uint8_t* changed, int32_t* piece_columns,
                                                 const int32_t* column, const int32_t* column_next, const int32_t* line,
                                                 const int32_t* line_next, int width, int height, int picture_width,
                                                 int picture_height, int fresh, int32_t* dirty) {
  const int pieces = (picture_width + kPiece - 1) / kPiece;
  if (fresh) {
    // A device column shows its pixel and, blended, the one to its right:
    // it belongs to the piece of either.
    int x = 0;
    for (int piece = 0; piece < pieces; ++piece) {
      const int first_pixel = piece * kPiece;
      const int end_pixel = first_pixel + kPiece < picture_width ? first_pixel + kPiece : picture_width;
      while (x > 0 && column[x - 1] + (column_next[x - 1] != 0) >= first_pixel) --x;
      while (x < width && column[x] + (column_next[x] != 0) < first_pixel) ++x;
      piece_columns[2 * piece] = x;
      while (x < width && column[x] < end_pixel) ++x;
      piece_columns[2 * piece + 1] = x;
    }
  }
  int left = width, top = height, right = 0, bottom = 0;
  for (int row = 0; row < picture_height; ++row) {
    const uint32_t* from = pixels + row * picture_width;
    uint32_t* kept = last + row * picture_width;
    uint8_t* marks = changed + row * pieces;
    for (int piece = 0; piece < pieces; ++piece) {
      const int at = piece * kPiece;
      const int count = at + kPiece < picture_width ? kPiece : picture_width - at;
      marks[piece] = fresh || Differ(from + at, kept + at, count);
      if (marks[piece]) memcpy(kept + at, from + at, (size_t)count * 4);
    }
    uint32_t* to = spread + row * width;
    for (int piece = 0; piece < pieces; ++piece) {
      if (!marks[piece]) continue;
      const int end_x = piece_columns[2 * piece + 1];
      for (int x = piece_columns[2 * piece]; x < end_x; ++x) {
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
  }
  for (int y = 0; y < height; ++y) {
    const int row = line[y];
    const int next = line_next[y];
    const uint8_t* marks = changed + row * pieces;
    const uint8_t* below = next != 0 ? marks + pieces : changed + picture_height * pieces;
    // Runs of changed pieces (whose columns join up), each copied or
    // blended in one go.
    int run_x = -1, run_end = 0;
    for (int piece = 0; piece <= pieces; ++piece) {
      if (piece < pieces && (marks[piece] | below[piece])) {
        if (run_x < 0) run_x = piece_columns[2 * piece];
        run_end = piece_columns[2 * piece + 1];
        continue;
      }
      if (run_x < 0) continue;
      if (run_end > run_x) {
        DeviceRow(spread, out, width, y, row, next, run_x, run_end);
        if (run_x < left) left = run_x;
        if (run_end > right) right = run_end;
        if (y < top) top = y;
        bottom = y + 1;
      }
      run_x = -1;
      run_end = 0;
    }
  }
  if (right <= left) left = top = right = bottom = 0;
  dirty[0] = left;
  dirty[1] = top;
  dirty[2] = right;
  dirty[3] = bottom;
}

// The pixels of a row compared at a time.
__attribute__((export_name("piece_pixels"))) int PiecePixels(void) { return kPiece; }

// Where the memory sharp.js lays out begins.
extern unsigned char __heap_base;
__attribute__((export_name("heap_base"))) uintptr_t HeapBase(void) { return (uintptr_t)&__heap_base; }

// The page's sharp scaling around sharp.wasm: the column and row maps, and
// the memory laid out for it. The page loads it as a plain script; the
// tests require it under node.
'use strict';
(function (exports) {
  // For each of `device` pixels across (or down), the picture's pixel it
  // shows and, near the edge of that pixel's whole multiple, the weight in
  // 128ths of the next one: what linear scaling of the multiple gives there.
  function axis(device, pixels) {
    const multiple = Math.max(1, Math.floor(device / pixels));
    const solid = 0.5 - 0.5 / multiple;
    const first = new Int32Array(device);
    const weight = new Int32Array(device);
    for (let i = 0; i < device; ++i) {
      const at = ((i + 0.5) / device) * pixels;
      const offset = at - Math.floor(at) - 0.5;
      const position = Math.floor(at) + (offset - Math.min(Math.max(offset, -solid), solid)) * multiple;
      let pixel = Math.floor(position);
      let next = Math.round((position - pixel) * 128);
      if (next === 128) {
        pixel += 1;
        next = 0;
      }
      if (pixel < 0) [pixel, next] = [0, 0];
      if (pixel >= pixels - 1) [pixel, next] = [pixels - 1, 0];
      first[i] = pixel;
      weight[i] = next;
    }
    return { first, weight };
  }

  // A scaler of `pictureWidth`×`pictureHeight` RGBA frames into
  // `width`×`height` device pixels, with `sharp` the instance's exports.
  // Called with a frame's bytes, it gives the scaled picture (`image`, made
  // once by `makeImage` from the RGBA bytes in sharp.wasm's memory) and the
  // device rectangle that changed since the last call ({ left, top, right,
  // bottom }), or null where nothing did.
  function scaler(sharp, width, height, pictureWidth, pictureHeight, makeImage = (data, w, h) => new ImageData(data, w, h)) {
    let end = sharp.heap_base();
    const take = (bytes) => {
      const at = end;
      end += Math.ceil(bytes / 16) * 16;
      return at;
    };
    const pieces = Math.ceil(pictureWidth / sharp.piece_pixels());
    const pixels = take(pictureWidth * pictureHeight * 4);
    const last = take(pictureWidth * pictureHeight * 4);
    const spread = take(width * pictureHeight * 4);
    const out = take(width * height * 4);
    const changed = take((pictureHeight + 1) * pieces);
    const pieceColumns = take(pieces * 2 * 4);
    const dirtyAt = take(4 * 4);
    const maps = [axis(width, pictureWidth), axis(height, pictureHeight)];
    const mapAt = [];
    for (const map of maps) mapAt.push(take(map.first.length * 4), take(map.first.length * 4));
    const memory = sharp.memory;
    if (end > memory.buffer.byteLength) memory.grow(Math.ceil((end - memory.buffer.byteLength) / 65536));
    new Uint8Array(memory.buffer, changed, (pictureHeight + 1) * pieces).fill(0);
    maps.forEach((map, i) => {
      new Int32Array(memory.buffer, mapAt[2 * i], map.first.length).set(map.first);
      new Int32Array(memory.buffer, mapAt[2 * i + 1], map.first.length).set(map.weight);
    });
    const input = new Uint8Array(memory.buffer, pixels, pictureWidth * pictureHeight * 4);
    const dirty = new Int32Array(memory.buffer, dirtyAt, 4);
    const image = makeImage(new Uint8ClampedArray(memory.buffer, out, width * height * 4), width, height);
    let fresh = 1;
    return (frame) => {
      input.set(frame);
      sharp.scale(pixels, last, spread, out, changed, pieceColumns, ...mapAt, width, height, pictureWidth, pictureHeight, fresh, dirtyAt);
      fresh = 0;
      const [left, top, right, bottom] = dirty;
      return right > left ? { image, left, top, right, bottom } : null;
    };
  }

  // sharp.wasm's exports, from its bytes (it imports nothing it calls).
  function instantiate(bytes) {
    return WebAssembly.instantiate(bytes, { env: { emscripten_notify_memory_growth: () => {} } }).then(({ instance }) => {
      instance.exports._initialize();
      return instance.exports;
    });
  }

  exports.VexiluneSharp = { instantiate, scaler };
})(typeof module === 'object' ? module.exports : globalThis);

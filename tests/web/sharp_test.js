// sharp.wasm's scaling of only what changed, under node: after any run of
// changes its picture is the one a fresh scaling of the same frame gives,
// and every device pixel that changed lies in the rectangle it reports.
//   node sharp_test.js SITE_DIR
'use strict';
const fs = require('fs');
const path = require('path');

const { VexiluneSharp } = require(path.resolve(process.argv[2], 'sharp.js'));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

async function scaler(bytes, width, height, pictureWidth, pictureHeight) {
  const sharp = await VexiluneSharp.instantiate(bytes);
  // The scaled picture, in sharp.wasm's memory: the same bytes whether or
  // not a call reports a change.
  let held = null;
  const scale = VexiluneSharp.scaler(sharp, width, height, pictureWidth, pictureHeight, (data) => (held = data));
  return (frame) => {
    const { left, top, right, bottom } = scale(new Uint8Array(frame.buffer)) || { left: 0, top: 0, right: 0, bottom: 0 };
    return { image: new Uint32Array(held.slice().buffer), dirty: [left, top, right, bottom] };
  };
}

// A deterministic stream of numbers, so a failure can be run again.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

// Where the two pictures differ outside the rectangle, or null.
function outside(before, after, width, [left, top, right, bottom]) {
  for (let i = 0; i < after.length; ++i) {
    if (before[i] === after[i]) continue;
    const x = i % width, y = Math.floor(i / width);
    if (x < left || x >= right || y < top || y >= bottom) return [x, y];
  }
  return null;
}

async function main() {
  const bytes = fs.readFileSync(path.join(process.argv[2], 'sharp.wasm'));
  const sizes = [
    [1013, 760, 320, 200], // the 1280×800 page: 3 times, blended
    [1013, 760, 640, 400], // a text screen
    [400, 300, 320, 200], // less than twice
    [2240, 1400, 320, 200], // exactly 7 times: no blends
    [333, 250, 321, 199], // a width that is no whole number of pieces
  ];
  for (const [width, height, pictureWidth, pictureHeight] of sizes) {
    const next = random(width * 7 + pictureWidth);
    const frame = new Uint32Array(pictureWidth * pictureHeight).map(() => (next() * 0x1000000) | 0xff000000);
    const kept = await scaler(bytes, width, height, pictureWidth, pictureHeight);
    let shown = kept(frame).image;
    // Changes as the show makes them: a few pixels here and there (stars,
    // at the edges too), a whole row, the whole picture, then nothing.
    const changes = [
      () => {
        for (let i = 0; i < 40; ++i) frame[Math.floor(next() * frame.length)] = (next() * 0x1000000) | 0xff000000;
      },
      () => {
        frame[0] ^= 0xffffff;
        frame[pictureWidth - 1] ^= 0xffffff;
        frame[frame.length - 1] ^= 0xffffff;
        frame[(pictureHeight - 1) * pictureWidth] ^= 0xffffff;
      },
      () => frame.fill(0xff123456, 17 * pictureWidth, 18 * pictureWidth),
      () => frame.forEach((p, i) => (frame[i] = p ^ 0x00ff00)),
      () => {},
    ];
    let same = true, inside = true, quiet = true;
    for (let step = 0; step < 3 * changes.length; ++step) {
      changes[step % changes.length]();
      const { image, dirty } = kept(frame);
      const reference = (await scaler(bytes, width, height, pictureWidth, pictureHeight))(frame).image;
      if (!image.every((p, i) => p === reference[i])) same = false;
      if (outside(shown, image, width, dirty) !== null) inside = false;
      if (step % changes.length === changes.length - 1 && dirty[2] > dirty[0]) quiet = false;
      shown = image;
    }
    const size = `${pictureWidth}×${pictureHeight} to ${width}×${height}`;
    check(same, `${size}: scaling what changed gives what a fresh scaling gives`);
    check(inside, `${size}: every changed device pixel is inside the rectangle reported`);
    check(quiet, `${size}: an unchanged frame reports no rectangle`);
  }
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

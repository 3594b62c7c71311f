// The yardstick for the show's page: one 320×200 frame of moving dots put
// on a canvas 70 times a second, scaled by CSS, and nothing else.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(320, 200);
  const pixels = new Uint32Array(image.data.buffer);
  const dots = Array.from({ length: 400 }, (_, i) => ({ x: (i * 97) % 320, y: (i * 61) % 200, speed: 1 + (i % 3) }));
  setInterval(() => {
    pixels.fill(0xff000000);
    for (const dot of dots) {
      dot.x = (dot.x + dot.speed) % 320;
      pixels[dot.y * 320 + dot.x] = 0xffffffff;
    }
    context.putImageData(image, 0, 0);
  }, 1000 / 70.086);
})();

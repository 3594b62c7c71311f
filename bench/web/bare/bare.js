// The yardsticks for the show's page: one 320×200 frame of moving dots put
// on a canvas 70 times a second, and nothing else, shown at ?w=…&h=… CSS
// px. Plain, CSS stretches the 320×200 canvas there (pixelated). With
// &sharp=1 it is scaled sharp the cheapest way the browser offers: drawn
// nearest into a canvas of the largest whole multiple that fits, which the
// browser then scales smoothly to the size once.
'use strict';
(function () {
  const query = new URLSearchParams(window.location.search);
  const width = Number(query.get('w') || 994);
  const height = Number(query.get('h') || 746);
  const sharp = query.get('sharp') === '1';
  const canvas = document.getElementById('screen');
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
  const ratio = window.devicePixelRatio || 1;
  const source = sharp ? document.createElement('canvas') : canvas;
  source.width = 320;
  source.height = 200;
  if (sharp) {
    canvas.className = 'sharp';
    canvas.width = Math.max(1, Math.floor((width * ratio) / 320)) * 320;
    canvas.height = Math.max(1, Math.floor((height * ratio) / 200)) * 200;
  }
  const sourceContext = source.getContext('2d', { alpha: false });
  const context = canvas.getContext('2d', { alpha: false });
  const image = sourceContext.createImageData(320, 200);
  const pixels = new Uint32Array(image.data.buffer);
  const dots = Array.from({ length: 400 }, (_, i) => ({ x: (i * 97) % 320, y: (i * 61) % 200, speed: 1 + (i % 3) }));
  setInterval(() => {
    pixels.fill(0xff000000);
    for (const dot of dots) {
      dot.x = (dot.x + dot.speed) % 320;
      pixels[dot.y * 320 + dot.x] = 0xffffffff;
    }
    sourceContext.putImageData(image, 0, 0);
    if (sharp) {
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, canvas.width, canvas.height);
    }
  }, 1000 / 70.086);
})();

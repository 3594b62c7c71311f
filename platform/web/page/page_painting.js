// vexilune's page, the picture: the program's scan-outs painted as they
// come (the display shows the latest at each refresh), scaled sharp into the
// largest 4:3 rectangle of whole device pixels the stage holds.
'use strict';

(function (page) {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const frame = $('frame');

  // --- Screen ----------------------------------------------------------------
  // Scaling is "sharp": the picture at the largest whole multiple of its
  // pixels that fits (nearest), then linearly to the exact 4:3 rectangle of
  // whole device pixels: crisp edges and rows of even height. Where the
  // browser draws on a graphics card, the canvas holds the whole multiple and
  // the browser scales it once, which costs it next to nothing. A browser that
  // composes the page in software scales a canvas at a high price, three
  // times that of a copy: there, up to a couple of million device pixels,
  // the page does both steps itself (the inner loops in sharp.wasm) into a
  // canvas of that rectangle, which the browser then shows as it is; above
  // that, and until sharp.wasm has come (or where it cannot run), the browser
  // scales the whole multiple as on a graphics card. Where the rectangle is
  // itself a whole multiple of the picture (1600×1200 for 320×200), sharp
  // scaling is nearest scaling: the canvas holds the picture as it is and
  // the browser scales it with image-rendering: pixelated, the cheapest way
  // there is, on a graphics card or not.
  const kScaledHereMaxPixels = 2200000;
  let picture = null;
  let paintPending = false;
  let fitted = { width: 0, height: 0, ratio: 1 };
  let sharp = null;
  const wholeMultiple = () => picture !== null && fitted.width % picture.width === 0 && fitted.height % picture.height === 0;
  const scaledHere = () => sharp !== null && !wholeMultiple() && fitted.width * fitted.height <= kScaledHereMaxPixels;

  // The renderer names of software rasterisers: SwiftShader (Chromium's),
  // Mesa's llvmpipe, softpipe and swrast, Windows' basic render driver. A
  // browser that gives no WebGL at all has no graphics card to draw with
  // either.
  function softwareRenderer(name) {
    return name === null || /swiftshader|llvmpipe|softpipe|swrast|software|basic render/i.test(name);
  }

  function rendererName() {
    const gl = document.createElement('canvas').getContext('webgl');
    if (!gl) return null;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return name;
  }

  function loadSharp() {
    // Without sharp.js (it did not come) the browser scales.
    if (!window.VexiluneSharp || !softwareRenderer(rendererName())) return;
    fetch('sharp.wasm')
      .then((response) => (response.ok ? response.arrayBuffer() : Promise.reject(new Error(response.status))))
      .then((bytes) => window.VexiluneSharp.instantiate(bytes))
      .then((exports) => {
        sharp = exports;
        sizeCanvas();
      })
      .catch(() => {});
  }

  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d', { alpha: false, willReadFrequently: true });
  const context2d = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let scaler = null;

  let presentedCount = 0;
  function present(pixels, width, height) {
    presentedCount += 1;
    if (picture === null || picture.width !== width || picture.height !== height) {
      picture = new ImageData(width, height);
      sizeCanvas();
    }
    picture.data.set(pixels);
    // Painted as it comes: the canvas is desynchronized, so its pictures go
    // to the display compositor on their own, which shows the latest at each
    // refresh, and the page runs no frame of its own (style, pre-paint,
    // commit) for them, as an animation-frame callback would have it do. A
    // hidden page paints once it shows again.
    if (!document.hidden) {
      paint();
    } else if (!paintPending) {
      paintPending = true;
      window.requestAnimationFrame(paint);
    }
    if (canvas.hidden && !page.failed()) {
      canvas.hidden = false;
      $('message').hidden = true;
      document.body.classList.add('running');
      fit();
      if (!document.activeElement || document.activeElement === document.body) canvas.focus({ preventScroll: true });
    }
  }

  // The most recent scan-out; a still picture is not painted again.
  let firstPictureMs = null;
  let firstTitleMs = null;
  function paint() {
    paintPending = false;
    if (picture === null) return;
    if (scaledHere()) {
      if (scaler === null) scaler = window.VexiluneSharp.scaler(sharp, canvas.width, canvas.height, picture.width, picture.height);
      // Only the rectangle that changed goes to the canvas.
      const scaled = scaler(picture.data);
      if (scaled !== null) {
        const { image, left, top, right, bottom } = scaled;
        context2d.putImageData(image, 0, 0, left, top, right - left, bottom - top);
      }
    } else if (canvas.width === picture.width && canvas.height === picture.height) {
      context2d.putImageData(picture, 0, 0);
    } else {
      if (source.width !== picture.width || source.height !== picture.height) {
        source.width = picture.width;
        source.height = picture.height;
      }
      sourceContext.putImageData(picture, 0, 0);
      context2d.imageSmoothingEnabled = false;
      context2d.drawImage(source, 0, 0, canvas.width, canvas.height);
    }
    if (firstPictureMs === null) firstPictureMs = performance.now();
    if (firstTitleMs === null && /hit space/i.test($('screen-text').textContent)) firstTitleMs = performance.now();
  }

  // The largest 4:3 rectangle of whole device pixels that the stage holds,
  // kMarginPx in from its edges: room for the picture's frame and its focus
  // ring, which then cover none of it.
  const kMarginPx = 3;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const outer = stage.getBoundingClientRect();
    const box = { width: Math.max(outer.width - 2 * kMarginPx, 4), height: Math.max(outer.height - 2 * kMarginPx, 3) };
    let width = Math.floor(box.width * ratio);
    let height = Math.floor(box.height * ratio);
    if (width * 3 > height * 4) width = Math.floor((height * 4) / 3);
    else height = Math.floor((width * 3) / 4);
    fitted = { width: Math.max(width, 4), height: Math.max(height, 3), ratio };
    // Centred on whole device pixels: placed half a pixel off, the picture
    // would be resampled on its way to the screen.
    canvas.style.left = Math.floor((outer.width * ratio - fitted.width) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((outer.height * ratio - fitted.height) / 2) / ratio + 'px';
    sizeCanvas();
  }

  function sizeCanvas() {
    const width = picture ? picture.width : 640;
    const height = picture ? picture.height : 400;
    const whole = wholeMultiple();
    const across = whole ? width : scaledHere() ? fitted.width : Math.max(1, Math.floor(fitted.width / width)) * width;
    const down = whole ? height : scaledHere() ? fitted.height : Math.max(1, Math.floor(fitted.height / height)) * height;
    canvas.style.imageRendering = whole ? 'pixelated' : '';
    scaler = null;
    if (canvas.width !== across || canvas.height !== down) {
      canvas.width = across;
      canvas.height = down;
    }
    if (picture !== null) paint();
    canvas.style.width = fitted.width / fitted.ratio + 'px';
    canvas.style.height = fitted.height / fitted.ratio + 'px';
    // The frame around the picture (and its focus ring) is an element of
    // its own behind the canvas: drawn on the canvas itself, it would have
    // the compositor redraw it with every picture.
    Object.assign(frame.style, { left: canvas.style.left, top: canvas.style.top, width: canvas.style.width, height: canvas.style.height });
  }

  page.loadSharp = loadSharp;
  page.present = present;
  page.fit = fit;
  page.scaledHere = scaledHere;
  page.softwareRenderer = softwareRenderer;
  page.frame = () => picture;
  page.presented = () => presentedCount;
  page.firstPictureMs = () => firstPictureMs;
  page.firstTitleMs = () => firstTitleMs;
})((window.VexilunePage = window.VexilunePage || {}));

// The page in headless Chromium, served from 127.0.0.1 as any static host
// would: the setup on a fresh profile, the title screen, the show with its
// music after Space, the goodbye after Esc, and no setup after a reload; a
// phone's touch screen, the loading bar, the keyboard and the live region,
// the layout at every size, the card for links.
// One scenario a run, each in a browser of its own (ctest runs them side by
// side as web_page_<scenario>); "all" runs them one after another.
//   node page_test.js SITE_DIR PUPPETEER_DIR SCENARIO|all [SCREENSHOT_DIR]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { serve } = require('./static_server.js');

const [siteDir, puppeteerDir, scenario, shotDir] = process.argv.slice(2);
const puppeteer = require(path.join(path.resolve(puppeteerDir), 'node_modules', 'puppeteer-core'));
const kStoredSetup = '0300ffffffffffffffff44ac0a00';

// With a screenshot folder given, the pictures for the documentation.
async function screenshot(page, name) {
  if (shotDir) await page.screenshot({ path: path.join(shotDir, name + '.png') });
}

function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// A page whose storage holds `stored` (or nothing) before it loads.
async function freshPage(browser, stored) {
  const page = await (await browser.createBrowserContext()).newPage();
  // Once: a new start after the page forgot it finds it gone.
  if (stored !== undefined) {
    await page.evaluateOnNewDocument((hex) => {
      if (sessionStorage.getItem('seeded') !== null) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('vexilune/SOUND.CFG', hex);
    }, stored);
  }
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures += 1;
}

// Waits until `probe` (run in the page) yields something true; the value, or
// null after `timeout_ms`.
async function waitFor(page, probe, arg, timeout_ms = 10000) {
  const end = Date.now() + timeout_ms;
  while (Date.now() < end) {
    const value = await page.evaluate(probe, arg);
    if (value) return value;
    await sleep(50);
  }
  return null;
}

// Two display refreshes: the canvas then shows the latest scan-out.
const painted = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const screenHas = (text) => window.vexilune.screenText().includes(text);

async function press(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key, { delay: 30 });
    await sleep(100);
  }
}

// The program's picture as the page last painted it: its size, a pixel's
// colour, and for the 320×200 mode the bright pixels inside and outside the
// logo's band.
function canvasPicture() {
  const canvas = window.vexilune.frame();
  const pixels = canvas.data;
  const at = (x, y) => Array.from(pixels.slice((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 3));
  let band = 0;
  let outside = 0;
  const colours = new Set();
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      const i = (y * canvas.width + x) * 4;
      const level = pixels[i] + pixels[i + 1] + pixels[i + 2];
      if (level < 120) continue;
      colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      if (y >= 80 && y < 120 && x >= 80 && x < 240) band += 1;
      else outside += 1;
    }
  }
  return { width: canvas.width, height: canvas.height, corner: at(0, 0), band, outside, colours: colours.size };
}

// The red, green and blue of a screenshot's pixels: 8-bit RGB or RGBA, not
// interlaced, as Chromium writes them.
function decodePng(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[png[25]];
  if (png[24] !== 8 || !channels || png[28] !== 0) throw new Error('an unexpected PNG');
  const chunks = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const toLeft = Math.abs(up - corner);
      const toUp = Math.abs(left - corner);
      const toCorner = Math.abs(left + up - 2 * corner);
      const paeth = toLeft <= toUp && toLeft <= toCorner ? left : toUp <= toCorner ? up : corner;
      const predicted = filter === 0 ? 0 : filter === 1 ? left : filter === 2 ? up : filter === 3 ? (left + up) >> 1 : paeth;
      pixels[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width, height, at: (x, y, channel) => pixels[y * stride + x * channels + channel] };
}

// Along a line of samples across a picture of `count` rows (or columns)
// that alternate between the levels 40 and 200: where each boundary between
// two of them falls, in device pixels from the line's start (a blended
// sample counts the part of it the level before takes), how many samples
// each blends, and whether every boundary went from one level to the other.
function boundariesAlong(levels) {
  const level = (v) => (Math.abs(v - 40) <= 3 ? 40 : Math.abs(v - 200) <= 3 ? 200 : null);
  const found = [];
  let steady = true;
  let i = 0;
  while (i < levels.length && level(levels[i]) === null) ++i;
  while (i < levels.length) {
    const from = level(levels[i]);
    while (i < levels.length && level(levels[i]) === from) ++i;
    if (i === levels.length) break;
    const to = 240 - from;
    let position = i;
    let blended = 0;
    while (i < levels.length && level(levels[i]) === null) {
      position += Math.min(Math.max((levels[i] - to) / (from - to), 0), 1);
      blended += 1;
      ++i;
    }
    if (i < levels.length && level(levels[i]) !== to) steady = false;
    found.push({ position, blended });
  }
  return { found, steady };
}

// A graphics frame of alternating dark and bright rows (green) and columns
// (blue) handed to the page as the program hands it each frame, then read
// back from a screenshot: with sharp scaling every row and column of the
// picture is painted the same height (width) to a third of a device pixel,
// its edges blended over two device pixels at most. Nearest neighbour at a
// scale that is no whole number paints rows of two heights; plain linear
// scaling blurs every edge over the whole scale.
async function paintedSharp(page) {
  await page.evaluate(() => {
    // The passing note above the picture would cover its top rows.
    document.getElementById('note').textContent = '';
    const pixels = new Uint8Array(320 * 200 * 4);
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) pixels.set([0, y % 2 ? 200 : 40, x % 2 ? 200 : 40, 255], (y * 320 + x) * 4);
    }
    window.Module.page.present(pixels, 320, 200);
  });
  await painted(page);
  await painted(page);
  const box = await page.evaluate(() => {
    const rect = document.getElementById('screen').getBoundingClientRect();
    return [rect.left, rect.top, rect.width, rect.height].map((v) => Math.round(v * devicePixelRatio));
  });
  const shot = decodePng(await page.screenshot({ type: 'png' }));
  const [left, top, width, height] = box;
  const rows = boundariesAlong(Array.from({ length: height }, (_, y) => shot.at(left + (width >> 1), top + y, 1)));
  const columns = boundariesAlong(Array.from({ length: width }, (_, x) => shot.at(left + x, top + (height >> 1), 2)));
  const measure = ({ found, steady }, count, size) => {
    const sizes = found.slice(1).map((b, i) => b.position - found[i].position);
    return {
      boundaries: found.length,
      steady,
      expected: Number((size / count).toFixed(3)),
      sizes: [Math.min(...sizes), Math.max(...sizes)].map((v) => Number(v.toFixed(3))),
      blended: Math.max(...found.map((b) => b.blended)),
      ok: steady && found.length === count - 1 && sizes.every((v) => Math.abs(v - size / count) <= 1 / 3) && found.every((b) => b.blended <= 2),
    };
  };
  return { box, rows: measure(rows, 200, height), columns: measure(columns, 320, width) };
}

// A browser without AudioWorklet (a page served over plain http from another
// host has none): the music goes through a ScriptProcessor.
async function scriptProcessorWithoutWorklets(browser, server) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.evaluateOnNewDocument(() => {
    localStorage.setItem('vexilune/SOUND.CFG', '0300ffffffffffffffff44ac0a00');
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
  });
  await page.goto(server.url);
  await waitFor(page, screenHas, 'hit space to continue');
  await press(page, ['Space']);
  const playing = await waitFor(page, () => window.vexilune.framesPlayed() > 22050, null, 5000);
  const kind = await page.evaluate(() => window.vexilune.audioKind());
  check(playing && kind === 'ScriptProcessor', 'without worklets the music plays through a ScriptProcessor: ' + kind);
}

// "No Sound": the show runs on the page's clock and the audio context that
// Space made is left at rest, not running in silence.
async function noSoundLeavesTheAudioAtRest(browser, server) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.evaluateOnNewDocument(() => localStorage.setItem('vexilune/SOUND.CFG', '04000100ffffffffffff44ac0000'));
  await page.goto(server.url);
  await waitFor(page, screenHas, 'hit space to continue');
  await press(page, ['Space']);
  const show = await waitFor(page, () => window.vexilune.frame().width === 320, null, 3000);
  await sleep(500);
  const state = await page.evaluate(() => window.vexilune.audioState());
  check(show && state !== 'running', 'with No Sound the show plays and the audio context rests: ' + state);
}

// A SOUND.CFG in the browser's storage that the sound kit rejects (cut
// short, or far too long): its error line, then every new start (Space, or
// the button) forgets it and brings the setup back. A setup kept in
// upper-case hex is read; a cancelled setup is offered again.
async function rejectedStoredSetup(browser, server) {
  for (const [name, stored] of [['cut short', '0300'], ['2 MB long', '03'.repeat(1 << 20)]]) {
    const page = await freshPage(browser, stored);
    await page.goto(server.url);
    check(await waitFor(page, screenHas, 'hit space to continue'), `a stored SOUND.CFG ${name} skips the setup`);
    await press(page, ['Space']);
    check(await waitFor(page, () => window.vexilune.ended() !== null), `a SOUND.CFG ${name} ends the program`);
    const [text, status, offer] = await page.evaluate(() => [window.vexilune.screenText().trim(), window.vexilune.ended().status,
      !document.getElementById('forget-again').hidden && document.getElementById('help').dataset.text]);
    check(/^Sound Error: [^\n]+$/.test(text) && status === 1, 'its one Sound Error line is on the text screen: ' + JSON.stringify(text));
    check(offer && offer.includes('did not work'), 'the page offers to forget the setup and start again: ' + JSON.stringify(offer));
    if (name === 'cut short') await Promise.all([page.waitForNavigation(), press(page, ['Space'])]);
    else await Promise.all([page.waitForNavigation(), page.click('#forget-again')]);
    check(await waitFor(page, screenHas, 'Select Sound Card'), `a new start (${name === 'cut short' ? 'Space' : 'the button'}) forgets it and brings the setup`);
  }
  let page = await freshPage(browser, kStoredSetup.toUpperCase());
  await page.goto(server.url);
  check(await waitFor(page, screenHas, 'hit space to continue'), 'a setup kept in upper-case hex is read: the title comes without the setup');
  await page.browserContext().close();

  page = await freshPage(browser);
  await page.goto(server.url);
  await waitFor(page, screenHas, 'Select Sound Card');
  await press(page, ['Escape']);
  const offered = await waitFor(page, () => {
    const again = document.getElementById('again');
    return window.vexilune.screenText().includes('hit space') && !again.hidden && [again.textContent, document.getElementById('help').dataset.text];
  }, 'hit space');
  check(offered && /setup/i.test(offered[0]) && /cancelled/.test(offered[1]), 'after a cancelled setup the page offers to run it again: ' + JSON.stringify(offered));
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  check(await waitFor(page, screenHas, 'Select Sound Card'), 'and the button brings the setup back');
  await page.browserContext().close();

  page = await freshPage(browser, 'not hex at all');
  await page.goto(server.url);
  const setup = await waitFor(page, screenHas, 'Select Sound Card');
  const [note, kept] = await page.evaluate(() => [document.getElementById('note').textContent, localStorage.getItem('vexilune/SOUND.CFG')]);
  check(setup && note.includes('could not be read') && kept === null, 'an unreadable stored setup is dropped with a note: ' + JSON.stringify(note));
}

// Where the page cannot work it says so in words instead of showing a blank
// canvas; refused storage only means the setup comes again.
async function failuresInPlainWords(browser, server) {
  const messageShown = () => {
    const element = document.getElementById('message');
    const words = document.getElementById('message-text').textContent;
    const shown = !element.hidden && document.getElementById('screen').hidden;
    return shown && !words.startsWith('Loading') ? words : null;
  };
  const cases = [
    { name: 'no WebAssembly', setup: () => delete window.WebAssembly, says: 'cannot run WebAssembly' },
    { name: 'a missing vexilune.mod', block: '/vexilune.mod', says: 'could not load vexilune.mod' },
    { name: 'a missing vexilune.wasm', block: '/vexilune.wasm', says: 'could not load vexilune.wasm' },
  ];
  for (const c of cases) {
    const page = await (await browser.createBrowserContext()).newPage();
    if (c.setup) await page.evaluateOnNewDocument(c.setup);
    if (c.block) {
      await page.setRequestInterception(true);
      page.on('request', (request) => (request.url().endsWith(c.block) ? request.abort() : request.continue()));
    }
    await page.goto(server.url);
    const message = await waitFor(page, messageShown);
    check(message !== null && message.includes(c.says), `${c.name} is reported in words: ${JSON.stringify(message)}`);
  }
  // Without either file of the page's scaling the browser scales the whole multiple.
  for (const missing of ['sharp.wasm', 'sharp.js']) {
    const unscaled = await freshPage(browser, kStoredSetup);
    await unscaled.setViewport({ width: 1280, height: 800 });
    await unscaled.setRequestInterception(true);
    unscaled.on('request', (request) => (request.url().endsWith('/' + missing) ? request.abort() : request.continue()));
    await unscaled.goto(server.url);
    const title = await waitFor(unscaled, screenHas, 'hit space to continue');
    await painted(unscaled);
    const held = await unscaled.evaluate(() => [window.vexilune.scaledHere(), document.getElementById('screen').width, document.getElementById('screen').height]);
    check(title && held.join() === 'false,640,400', `without ${missing} the title comes and the canvas holds the whole multiple for the browser to scale: ` + held);
    await unscaled.browserContext().close();
  }
  // On a graphics card the browser scales the whole multiple and sharp.wasm
  // is not even fetched; software rasterisers are told by their names.
  const names = [
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', true],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', true],
    ['Microsoft Basic Render Driver', true],
    [null, true],
    ['ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)', false],
    ['Apple GPU', false],
    ['Mali-G78', false],
  ];
  const gpu = await freshPage(browser, kStoredSetup);
  await gpu.setViewport({ width: 1280, height: 800 });
  await gpu.evaluateOnNewDocument(() => {
    const real = WebGLRenderingContext.prototype.getParameter;
    WebGLRenderingContext.prototype.getParameter = function (name) {
      return name === 0x9246 ? 'ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)' : real.call(this, name);
    };
  });
  let sharpFetched = false;
  gpu.on('request', (request) => { if (request.url().endsWith('/sharp.wasm')) sharpFetched = true; });
  await gpu.goto(server.url);
  const gpuTitle = await waitFor(gpu, screenHas, 'hit space to continue');
  await painted(gpu);
  const onCard = await gpu.evaluate((table) => ({
    held: [window.vexilune.scaledHere(), document.getElementById('screen').width, document.getElementById('screen').height],
    wrong: table.filter(([name, software]) => window.vexilune.softwareRenderer(name) !== software).map(([name]) => name),
  }), names);
  check(gpuTitle && onCard.held.join() === 'false,640,400' && !sharpFetched,
    'on a graphics card the browser scales the whole multiple and sharp.wasm is not fetched: ' + onCard.held + (sharpFetched ? ', fetched' : ''));
  check(onCard.wrong.length === 0, 'software rasterisers are told from graphics cards by name: wrong for ' + JSON.stringify(onCard.wrong));
  await gpu.browserContext().close();
  const page = await (await browser.createBrowserContext()).newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', { get: () => { throw new DOMException('refused', 'SecurityError'); } });
  });
  await page.goto(server.url);
  const setup = await waitFor(page, screenHas, 'Select Sound Card');
  const note = await page.evaluate(() => document.getElementById('note').textContent);
  check(setup && note.includes('runs again'), 'refused storage: the setup runs, and the page says it will come again: ' + JSON.stringify(note));
}

// A phone, held upright and sideways: Full screen tapped in the setup takes
// the on-screen keys along, which answer the setup there; the bar's targets
// are a finger's size; a tap at the top of the stage (off the picture)
// starts the show and its sound; Esc's key ends it, and a tap on the goodbye
// starts it again. The help line says what the keys do at each place.
async function phoneCompletesTheShow(browser, server) {
  const tapKey = (page, code) => page.tap(`#keys button[data-code="${code}"]`).then(() => sleep(100));
  const helpLine = (page) => page.evaluate(() => document.getElementById('help').dataset.text);
  for (const [name, width, height] of [['portrait', 390, 844], ['landscape', 844, 390]]) {
    const page = await freshPage(browser);
    page.on('pageerror', (error) => check(false, `${name} phone: no script error: ` + error.message));
    await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.goto(server.url);
    check(await waitFor(page, screenHas, 'Select Sound Card'), `${name} phone: the setup comes`);
    const setupHelp = await helpLine(page);
    check(/keys below/.test(setupHelp) && !/Space starts/.test(setupHelp), `${name} phone: in the setup the help line speaks of the keys below: ` + JSON.stringify(setupHelp));
    const small = await page.evaluate(() => [...document.querySelectorAll('#bar button, #credits a')]
      .filter((e) => e.offsetParent !== null).map((e) => [e.id || e.textContent, e.getBoundingClientRect()])
      .filter(([, r]) => r.width < 44 || r.height < 44).map(([id, r]) => `${id} ${Math.round(r.width)}×${Math.round(r.height)}`));
    check(small.length === 0, `${name} phone: the bar's buttons and the source link are 44×44 px or more: ` + JSON.stringify(small));
    if (name === 'portrait') await screenshot(page, 'web-phone-setup');
    await page.tap('#full-screen');
    const full = await waitFor(page, () => document.fullscreenElement !== null &&
      document.fullscreenElement.contains(document.getElementById('keys')) && document.fullscreenElement.contains(document.getElementById('stage')));
    check(full, `${name} phone: Full screen takes the picture and its keys together`);
    await painted(page);
    // Every key in full screen is on the screen, and nothing is over it.
    const unreachable = await page.evaluate(() => [...document.querySelectorAll('#keys button')].filter((e) => e.offsetParent !== null).filter((e) => {
      const r = e.getBoundingClientRect();
      return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) !== e;
    }).map((e) => e.textContent));
    check(unreachable.length === 0, `${name} phone: in full screen every on-screen key can be tapped: ` + JSON.stringify(unreachable));
    // Sound Blaster 16, then Other for the port, typed on the hex keys.
    for (let i = 0; i < 4; ++i) await tapKey(page, 'ArrowDown');
    await tapKey(page, 'Enter');
    for (let i = 0; i < 6; ++i) await tapKey(page, 'ArrowDown');
    await tapKey(page, 'Enter');
    const hexKeys = await waitFor(page, () => {
      const digit = document.querySelector('#keys button[data-code="KeyA"]');
      return digit && digit.offsetParent !== null;
    });
    check(hexKeys, `${name} phone: the hex digits come when the port is asked`);
    if (name === 'portrait') await screenshot(page, 'web-phone-port');
    const spokenBefore = await page.evaluate(() => window.vexilune.announcements().length);
    for (const code of ['Digit2', 'KeyA', 'Digit0']) await tapKey(page, code);
    check(await waitFor(page, screenHas, '2A0'), `${name} phone: the port typed on the keys is in the field`);
    const spoken = await page.evaluate((n) => window.vexilune.announcements().slice(n), spokenBefore);
    check(spoken.join() === '2,2A,2A0', `${name} phone: the live region says the field's value at each key: ` + JSON.stringify(spoken));
    for (let i = 0; i < 5; ++i) await tapKey(page, 'Enter');
    check(await waitFor(page, screenHas, 'hit space to continue'), `${name} phone: the setup is complete in full screen and the title comes`);
    const saved = await page.evaluate(() => localStorage.getItem('vexilune/SOUND.CFG'));
    check(saved !== null && saved.slice(8, 12) === 'a002', `${name} phone: the setup is kept with port 2A0h: ` + saved);
    const titleHelp = await helpLine(page);
    check(/Tap/.test(titleHelp), `${name} phone: on the title the help line says to tap: ` + JSON.stringify(titleHelp));
    // A tap at the top of the stage, off the picture.
    const spot = await page.evaluate(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      const canvas = document.getElementById('screen').getBoundingClientRect();
      return canvas.top - stage.top > 8 ? [stage.left + stage.width / 2, stage.top + 4] : [stage.left + 4, stage.top + stage.height / 2];
    });
    await page.touchscreen.tap(spot[0], spot[1]);
    const show = await waitFor(page, () => window.vexilune.frame().width === 320 && window.vexilune.framesPlayed() > 0, null, 5000);
    check(show, `${name} phone: a tap on the stage off the picture (${spot.map(Math.round)}) starts the show and its music`);
    const showHelp = await helpLine(page);
    check(/Esc/.test(showHelp) && !/Tap/.test(showHelp), `${name} phone: during the show the help line says how to end it: ` + JSON.stringify(showHelp));
    const layout = await page.evaluate(layoutFacts);
    check(layout.barLines === 1 && layout.fills && layout.covered.length === 0, `${name} phone: in full screen the bar is one line and the picture fills what is left: ` + JSON.stringify(layout));
    if (name === 'portrait') {
      await sleep(1000);
      await screenshot(page, 'web-phone-show');
    }
    await tapKey(page, 'Escape');
    check(await waitFor(page, () => window.vexilune.ended() !== null), `${name} phone: Esc's key in full screen ends the show`);
    await Promise.all([page.waitForNavigation(), page.tap('#screen')]);
    check(await waitFor(page, screenHas, 'hit space to continue'), `${name} phone: a tap on the goodbye starts again`);
    await page.browserContext().close();
  }
}

// The picture's box against the stage's, and the bar's lines.
function layoutFacts() {
  const box = (id) => document.getElementById(id).getBoundingClientRect();
  const canvas = box('screen');
  const stage = box('stage');
  const bar = document.getElementById('bar');
  // One line: every item of the bar shares a strip of the same rows.
  const items = [...bar.children].filter((e) => e.offsetParent !== null).map((e) => e.getBoundingClientRect());
  const oneLine = Math.max(...items.map((r) => r.top)) < Math.min(...items.map((r) => r.bottom)) &&
    items.every((r) => r.right <= innerWidth + 0.5);
  // The picture keeps 3 px from the stage's edges for its frame and focus ring.
  const room = { width: stage.width - 6, height: stage.height - 6 };
  const fills = (Math.abs(canvas.width - room.width) <= 1 || Math.abs(canvas.height - room.height) <= 1) &&
    canvas.width <= room.width + 0.5 && canvas.height <= room.height + 0.5 && Math.abs(canvas.width * 3 - canvas.height * 4) <= 4;
  // Nothing over the picture: at a grid of points on it, the topmost
  // element is the canvas.
  const covered = [];
  for (let i = 0; i <= 8; ++i) {
    for (let j = 0; j <= 8; ++j) {
      const x = canvas.left + 1 + ((canvas.width - 2) * i) / 8;
      const y = canvas.top + 1 + ((canvas.height - 2) * j) / 8;
      const top = document.elementFromPoint(x, y);
      if (top !== document.getElementById('screen')) covered.push([Math.round(x), Math.round(y), top ? top.id || top.tagName : null]);
    }
  }
  return {
    barLines: oneLine ? 1 : 2,
    fills,
    covered: covered.slice(0, 3),
    canvas: [canvas.width, canvas.height],
    stage: [stage.width, stage.height],
    scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
  };
}

// From 320×240 to 4K, at device pixel ratios 1 to 3: the bar keeps to one
// line, nothing scrolls, and the picture takes all the room left.
async function layoutAtEverySize(browser, server) {
  const sizes = [[320, 240, 1], [320, 240, 3], [640, 480, 2], [1280, 800, 1], [1920, 1080, 2], [3840, 2160, 1], [1366, 768, 3]];
  const page = await freshPage(browser, kStoredSetup);
  await page.goto(server.url);
  await waitFor(page, screenHas, 'hit space to continue');
  for (const [width, height, ratio] of sizes) {
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await waitFor(page, (w) => innerWidth === w, width);
    // A passing note is showing: it takes room beside the picture, not on it.
    await page.evaluate(() => window.VexilunePage.note('The sound setup is saved in this browser.'));
    await painted(page);
    await painted(page);
    const layout = await page.evaluate(layoutFacts);
    check(layout.barLines === 1 && layout.fills && !layout.scrolls && layout.covered.length === 0,
      `${width}×${height} at ${ratio}×: one bar line, the picture fills the rest, nothing over it with the note shown: ` + JSON.stringify(layout));
  }
  await page.browserContext().close();
}

// The keyboard: Tab leaves the picture for the buttons, a focused button
// takes Enter and Space itself (the program sees neither), and the live
// region says which card is highlighted, once per move.
async function keyboardAndScreenReaders(browser, server) {
  let page = await freshPage(browser, kStoredSetup);
  await page.goto(server.url);
  await waitFor(page, screenHas, 'hit space to continue');
  const focused = () => (document.activeElement ? document.activeElement.id : '');
  check((await page.evaluate(focused)) === 'screen', 'the picture has the focus on the title');
  // The ring is drawn by the frame around the picture, behind it.
  const ring = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const frame = document.getElementById('frame');
    const style = getComputedStyle(frame);
    const [a, b] = [canvas.getBoundingClientRect(), frame.getBoundingClientRect()];
    const around = a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height;
    return canvas.matches(':focus-visible') && around && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 && style.outlineColor;
  });
  check(ring, 'the focused picture shows a focus ring: ' + ring);
  // Said once each: the title's lines when their dots are complete, the
  // show's start and its end.
  const titleSaid = await page.evaluate(() => window.vexilune.announcements());
  const dotted = titleSaid.filter((a) => /initializing|loading module/.test(a));
  check(dotted.length === 2 && /initializing\.\.\./.test(dotted[0]) && /loading module\.\.\./.test(dotted[1]),
    'the title\'s loading lines are said once each, with their dots complete: ' + JSON.stringify(dotted));
  const order = [];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(focused));
  }
  check(order.join() === 'full-screen,forget,', 'Tab goes from the picture to the buttons and on: ' + order.join());
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await page.keyboard.press('Enter');
  const forgot = await waitFor(page, () => localStorage.getItem('vexilune/SOUND.CFG') === null);
  await painted(page);
  const stillTitle = await page.evaluate(screenHas, 'hit space to continue');
  check(forgot && stillTitle, 'Enter on the focused "Forget the sound setup" forgets it, and the program does not take it');
  await page.evaluate(() => document.getElementById('full-screen').focus());
  await page.keyboard.press('Space');
  const full = await waitFor(page, () => document.fullscreenElement !== null);
  await painted(page);
  check(full && (await page.evaluate(() => window.vexilune.frame().width)) === 640,
    'Space on the focused "Full screen" button switches full screen and does not start the show');
  const heading = await page.evaluate(() => document.querySelector('h1') && document.querySelector('h1').textContent);
  const forgetIsButton = await page.evaluate(() => document.getElementById('forget').tagName);
  check(Boolean(heading) && forgetIsButton === 'BUTTON', 'a heading, and "Forget the sound setup" is a button: ' + JSON.stringify([heading, forgetIsButton]));
  await page.browserContext().close();

  page = await freshPage(browser);
  await page.goto(server.url);
  await waitFor(page, screenHas, 'Select Sound Card');
  await painted(page);
  const spoken = () => window.vexilune.announcements().length;
  const said = [];
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp']) {
    const before = await page.evaluate(spoken);
    await press(page, [key]);
    await waitFor(page, (n) => window.vexilune.announcements().length > n, before);
    await painted(page);
    const now = await page.evaluate(() => window.vexilune.announcements());
    said.push(now.slice(before));
  }
  check(said.map((s) => s.join('|')).join(' / ') === 'Sound Blaster 1.5 (DSP v2.00) / Sound Blaster 2.0 (DSP v2.01) / Sound Blaster 1.5 (DSP v2.00)',
    'each arrow press announces the highlighted card, once: ' + JSON.stringify(said));
  const frames = await page.evaluate(() => (window.vexilune.screenText().match(/[\u2500-\u259f]/g) || []).length);
  check(frames === 0 && (await page.evaluate(screenHas, 'Select Sound Card')), 'the text a screen reader reads has the words and none of the frames: ' + frames);

  // A focused button takes the keys: the arrows do not move the setup's list
  // and Enter presses the button; the picture focused again, they are the
  // program's again.
  await page.evaluate(() => document.getElementById('forget').focus());
  const before = await page.evaluate(() => [window.vexilune.screenText(), window.vexilune.announcements().length]);
  await press(page, ['ArrowDown', 'ArrowDown']);
  await painted(page);
  const still = await page.evaluate((b) => window.vexilune.screenText() === b[0] && window.vexilune.announcements().length === b[1], before);
  await press(page, ['Enter']);
  const note = await waitFor(page, () => document.getElementById('note').textContent);
  check(still && /forgotten/.test(note), 'with "Forget setup" focused the arrows stay with the button and Enter presses it: ' + JSON.stringify([still, note]));
  await page.click('#screen');
  const n = await page.evaluate(spoken);
  await press(page, ['ArrowDown']);
  const moved = await waitFor(page, (k) => window.vexilune.announcements().length > k && window.vexilune.announcements().slice(k), n);
  check(moved && moved.join().includes('Sound Blaster 2.0'), 'the picture focused again, the arrows move the setup: ' + JSON.stringify(moved));
  await page.browserContext().close();

  page = await freshPage(browser, kStoredSetup);
  await page.goto(server.url);
  await waitFor(page, screenHas, 'hit space to continue');
  await press(page, ['Space']);
  await waitFor(page, () => window.vexilune.frame().width === 320, null, 5000);
  await sleep(1000);
  await press(page, ['Escape']);
  await waitFor(page, () => window.vexilune.ended() !== null);
  const story = await page.evaluate(() => window.vexilune.announcements());
  const count = (pattern) => story.filter((a) => pattern.test(a)).length;
  check(count(/The show has started/) === 1 && count(/The show has ended/) === 1,
    'the show\'s start and its end are said once each: ' + JSON.stringify(story.slice(-4)));
  await page.browserContext().close();
}

// The loading bar with the network slowed down, from a host that sends the
// files as they are (with their Content-Length), one that gzips them with
// the compressed Content-Length, and one that gzips them in chunks without
// one: in each the bar counts up to a total it never changes (not full from
// the first bytes, nor climbing), never goes back, and sits centred where
// the picture comes.
async function loading(browser, server) {
  for (const [name, gzip] of [['plain with Content-Length', null], ['gzip with Content-Length', 'length'], ['gzip chunked', 'chunked']]) {
    const host = gzip === null ? server : await serve(path.resolve(siteDir), { gzip });
    const page = await freshPage(browser, kStoredSetup);
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument(() => {
      window.barSeen = [];
      const look = () => {
        const progress = document.getElementById('progress');
        if (progress && !progress.hidden && !document.getElementById('message').hidden) {
          const box = document.getElementById('message').getBoundingClientRect();
          const stage = document.getElementById('stage').getBoundingClientRect();
          window.barSeen.push({ value: progress.hasAttribute('value') ? progress.value : null, text: document.getElementById('progress-text').textContent,
            centre: [box.left + box.width / 2 - (stage.left + stage.width / 2), box.top + box.height / 2 - (stage.top + stage.height / 2)] });
        }
        if (!window.vexilune || !window.vexilune.screenText().includes('hit space')) setTimeout(look, 10);
      };
      look();
    });
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 250000, uploadThroughput: 250000 });
    await page.goto(host.url, { waitUntil: 'domcontentloaded' });
    const title = await waitFor(page, screenHas, 'hit space to continue', 30000);
    if (gzip === null) await screenshot(page, 'web-loading');
    const seen = await page.evaluate(() => window.barSeen);
    const totals = new Set(seen.map((s) => (s.text.match(/ of (\d+) KB$/) || [])[1]));
    const values = seen.map((s) => s.value);
    const forwards = values.every((v, i) => v !== null && (i === 0 || v >= values[i - 1]));
    const midway = values.filter((v) => v > 0.1 && v < 0.9).length;
    const centred = seen.every((s) => Math.abs(s.centre[0]) < 2 && Math.abs(s.centre[1]) < 2);
    const counts = seen.every((s) => /^\d+ of \d{3,} KB$/.test(s.text));
    check(title && seen.length > 10 && counts && totals.size === 1 && forwards && midway > 5 && centred,
      `loading from a host that sends ${name}: the bar counts against one total, forwards only, through the middle, centred: ` +
      JSON.stringify({ samples: seen.length, first: seen[0], last: seen[seen.length - 1], totals: [...totals], forwards, midway }));
    await page.browserContext().close();
    if (host !== server) host.close();
  }
}

// A file that never arrives ends in a plain message; without page.js a line
// says so after a while; without JavaScript only the line that says so shows.
async function stalledLoading(browser, server) {
  let page = await freshPage(browser);
  await page.evaluateOnNewDocument(() => { window.vexiluneStallMs = 2000; });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (!request.url().endsWith('/vexilune.mod')) request.continue();
  });
  await page.goto(server.url);
  const stalled = await waitFor(page, () => {
    const text = document.getElementById('message-text').textContent;
    return !document.getElementById('message').hidden && text.includes('nothing came') ? text : null;
  });
  check(stalled && stalled.includes('vexilune.mod'), 'a file that never arrives ends in a plain message: ' + JSON.stringify(stalled));
  await page.browserContext().close();

  // page.js itself missing: after a while (15 s; 1 s here) a line says so.
  page = await freshPage(browser);
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('readystatechange', () => document.documentElement.style.setProperty('--stuck-after', '1s'), { once: true });
  });
  await page.setRequestInterception(true);
  page.on('request', (request) => (request.url().endsWith('/page.js') ? request.abort() : request.continue()));
  await page.goto(server.url);
  const stuck = await waitFor(page, () => getComputedStyle(document.getElementById('stuck')).visibility === 'visible', null, 10000);
  check(stuck, 'without page.js the loading box says the script did not come');
  await page.browserContext().close();

  // One of the page's other scripts missing: page.js says so at once.
  page = await freshPage(browser);
  await page.setRequestInterception(true);
  page.on('request', (request) => (request.url().endsWith('/page_storage.js') ? request.abort() : request.continue()));
  await page.goto(server.url);
  const partial = await waitFor(page, () => {
    const line = document.getElementById('stuck');
    return getComputedStyle(line).visibility === 'visible' && line.textContent;
  }, null, 3000);
  check(partial && partial.includes('could not load all its scripts'), 'without one of its other scripts the loading box says so: ' + JSON.stringify(partial));
  await page.browserContext().close();

  page = await freshPage(browser);
  await page.setJavaScriptEnabled(false);
  await page.goto(server.url);
  const shown = await page.evaluate(() => [...document.querySelectorAll('body *')]
    .filter((e) => e.offsetParent !== null && !e.closest('.offscreen') && e.children.length === 0 && e.textContent.trim() !== '').map((e) => e.textContent.trim()));
  check(shown.length === 1 && shown[0].includes('turned off'), 'without JavaScript only the line that says so shows: ' + JSON.stringify(shown));
  await page.browserContext().close();
}

// While the page is hidden the program wakes only a few times a second.
async function hiddenPageRests(browser, server) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument((hex) => localStorage.setItem('vexilune/SOUND.CFG', hex), kStoredSetup);
  await page.goto(server.url);
  await waitFor(page, screenHas, 'hit space to continue');
  await press(page, ['Space']);
  await waitFor(page, () => window.vexilune.frame().width === 320 && window.vexilune.framesPlayed() > 0, null, 5000);
  const rate = async () => {
    const [n0, t0] = await page.evaluate(() => [window.vexilune.presented(), performance.now()]);
    await waitFor(page, (t) => performance.now() - t > 2000, t0);
    const [n1, t1] = await page.evaluate(() => [window.vexilune.presented(), performance.now()]);
    return ((n1 - n0) * 1000) / (t1 - t0);
  };
  const shown = await rate();
  const other = await context.newPage();
  await other.bringToFront();
  const hidden = await waitFor(page, () => document.hidden);
  const whileHidden = await rate();
  const played = await page.evaluate(() => window.vexilune.framesPlayed());
  await page.bringToFront();
  await waitFor(page, () => !document.hidden);
  const back = await rate();
  const playedOn = (await page.evaluate(() => window.vexilune.framesPlayed())) > played;
  check(hidden && shown > 40 && whileHidden < 8 && back > 40 && playedOn,
    `hidden, the program makes ${whileHidden.toFixed(1)} pictures a second (${shown.toFixed(1)} shown, ${back.toFixed(1)} on return) and the music plays on`);
  await context.close();
}

// What a shared link shows: the title, a description, the card's image and
// the icons, as a crawler reads them without running anything.
async function cardForLinks(browser, server) {
  const html = (await get(server.url)).body.toString();
  const meta = (attribute, name) => {
    const match = html.match(new RegExp(`<meta ${attribute}="${name}" content="([^"]*)"`));
    return match ? match[1] : null;
  };
  const title = (html.match(/<title>([^<]*)<\/title>/) || [])[1];
  const wanted = 'vexilune — a 1999 demoscene intro by kravent, running in your browser';
  check(title === wanted && meta('property', 'og:title') === wanted && meta('name', 'twitter:title') === wanted && (meta('name', 'description') || '').startsWith(wanted),
    'the title and the description say what it is');
  const pngSize = (bytes) => (bytes.slice(1, 4).toString() === 'PNG' ? [bytes.readUInt32BE(16), bytes.readUInt32BE(20)] : null);
  // Built without a site address: no tag that needs one, and none relative.
  const addressed = ['og:url', 'og:image', 'twitter:image'].filter((name) => meta('property', name) !== null || meta('name', name) !== null);
  check(addressed.length === 0 && !/rel="canonical"/.test(html) && !/@SITE_URL@/.test(html),
    'built without --site-url the card leaves out og:url, og:image, twitter:image and the canonical link: ' + JSON.stringify(addressed));
  // Built with one (the build's own step on the same template): every
  // address in the card absolute.
  const withUrl = path.join(fs.mkdtempSync(path.join(require('os').tmpdir(), 'vexilune-card-')), 'index.html');
  require('child_process').execFileSync('cmake', [`-DTEMPLATE=${path.join(__dirname, '../../platform/web/page/index.html')}`,
    `-DOUTPUT=${withUrl}`, `-DSITE_DIR=${path.resolve(siteDir)}`, '-DSITE_URL=https://example.org/vexilune', '-P',
    path.join(__dirname, '../../platform/web/page_index.cmake')]);
  const card = fs.readFileSync(withUrl, 'utf8');
  const cardMeta = (attribute, name) => (card.match(new RegExp(`<meta ${attribute}="${name}" content="([^"]*)"`)) || [])[1];
  const urls = [cardMeta('property', 'og:url'), cardMeta('property', 'og:image'), cardMeta('name', 'twitter:image'), (card.match(/<link rel="canonical" href="([^"]*)"/) || [])[1]];
  check(urls.join() === 'https://example.org/vexilune/,https://example.org/vexilune/preview.png,https://example.org/vexilune/preview.png,https://example.org/vexilune/',
    'with --site-url the card\'s og:url, og:image, twitter:image and canonical link are absolute: ' + JSON.stringify(urls));
  const image = await get(server.url + 'preview.png');
  check(cardMeta('name', 'twitter:card') === 'summary_large_image' && String(pngSize(image.body)) === '1200,630' &&
    cardMeta('property', 'og:image:width') === '1200', 'Open Graph and Twitter cards with a 1200×630 preview: ' + pngSize(image.body));
  const icons = [];
  for (const match of html.matchAll(/<link rel="(icon|apple-touch-icon)"[^>]* sizes="(\d+)x\d+" href="([^"]+\.png)"/g)) {
    const icon = await get(server.url + match[3]);
    icons.push(`${match[1]} ${match[2]}: ${icon.status} ${pngSize(icon.body)}`);
  }
  check(icons.join('; ') === 'icon 32: 200 32,32; apple-touch-icon 180: 200 180,180', 'the icons are there at 32 and 180 px: ' + icons.join('; '));
  // Browsers and crawlers ask for /favicon.ico whatever the page says.
  const favicon = await get(server.url + 'favicon.ico');
  check(favicon.status === 200 && favicon.body.readUInt16LE(2) === 1 && favicon.body.readUInt16LE(4) >= 1,
    'favicon.ico is there, an icon file: ' + favicon.status);
  const source = html.match(/<footer id="credits">([^<]*)<a href="([^"]+)" download>([^<]+)<\/a>[^<]*<\/footer>/);
  const archive = source ? await get(server.url + source[2]) : null;
  const size = archive ? (archive.body.length / 1048576).toFixed(1) + ' MB' : null;
  check(archive && archive.status === 200 && archive.body[0] === 0x1f && archive.body[1] === 0x8b && source[3].includes('download') && source[3].includes(size),
    'the credits link to the source, a gzip archive the site serves, saying it is a download and its size: ' + JSON.stringify(source && [source[3], size]));
  // The credits as the show gives them, read from its scene table: the
  // line after "koodi, musiikki, grafiikka:" names who did it, the group is
  // the show's last line, and the party is the "… demo" line's.
  const scenes = fs.readFileSync(path.join(__dirname, '../../demo/timeline.cpp'), 'latin1');
  const cp437 = (text) => text.replace(/"\s*"/g, '').replace(/\\xEF/g, '∩').replace(/\\x84/g, 'ä');
  const author = cp437(scenes.match(/"koodi, musiikki, grafiikka:"\),\s*\n\s*Line\([^"]*"([^"]+)"/)[1]);
  const group = scenes.match(/kEndingLine = "([^"]+)"/)[1];
  const party = cp437(scenes.match(/"(vorta[^"]*"\s*"[^"]*) demo"/)[1]);
  const credits = source ? source[1] : '';
  check(credits.includes(`code, music, graphics: ${author}`) && credits.includes(`${group} presents`) && credits.includes(`made for ${party}`),
    `the footer credits as the show does (${author}: code, music, graphics; ${group} presents; made for ${party}): ` + JSON.stringify(credits));
}

// A fresh profile: the setup, the title, the show with its music after
// Space, the goodbye after Esc, sharp scaling, a new start without the
// setup, and full screen.
async function setupShowAndGoodbye(browser, server) {
  const page = await (await browser.createBrowserContext()).newPage();
  page.on('pageerror', (error) => check(false, 'no script error on the page: ' + error.message));
  const consoleErrors = [];
  page.on('console', (message) => message.type() === 'error' && consoleErrors.push(message.text()));
  await page.evaluateOnNewDocument(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.policyViolations.push(event.violatedDirective + ' ' + event.blockedURI));
  });
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(server.url);

  check(await waitFor(page, screenHas, 'Select Sound Card'), 'a fresh profile starts with the sound setup');
  const setup = await page.evaluate(() => window.vexilune.screenText());
  check(['Gravis UltraSound', 'Sound Blaster 16 (DSP v4.00+)', 'No Sound', 'Use arrows to select'].every((t) => setup.includes(t)),
    'the setup screen lists the cards and its help line');
  await painted(page);
  const setupPicture = await page.evaluate(canvasPicture);
  check(setupPicture.width === 640 && setupPicture.height === 400 && setupPicture.corner.join() === '0,0,170',
    'the text screen is painted on the canvas (640×400, blue background): ' + JSON.stringify(setupPicture.corner));

  // Sound Blaster 16 (four below the highlighted Sound Blaster 1.0), then
  // the offered port, IRQ, DMA, rate and mode.
  await press(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter']);
  check(await waitFor(page, screenHas, 'hit space to continue'), 'completing the setup leads to the title screen');
  const audioAtTitle = await page.evaluate(() => window.vexilune.audioState());
  check(audioAtTitle === 'none', 'the setup\'s keys make no AudioContext; the show\'s Space does: ' + audioAtTitle);
  const saved = await page.evaluate(() => localStorage.getItem('vexilune/SOUND.CFG'));
  check(saved !== null && saved.length === 28 && saved.startsWith('03'), 'SOUND.CFG is kept in the browser: ' + saved);

  await press(page, ['Space']);
  const show = await waitFor(page, () => {
    const canvas = window.vexilune.frame();
    return canvas.width === 320 && window.vexilune.framesPlayed() > 0;
  }, null, 3000);
  check(show, 'within 3 s of Space the graphics mode is on and the music plays');
  await sleep(1500);
  const picture = await page.evaluate(canvasPicture);
  check(picture.band > 800 && picture.colours > 8, 'the group logo is on the canvas: ' + JSON.stringify(picture));
  check(picture.outside > 100, 'stars are on the canvas');
  const before = await page.evaluate(() => window.vexilune.framesPlayed());
  await sleep(500);
  const after = await page.evaluate(() => window.vexilune.framesPlayed());
  const state = await page.evaluate(() => window.vexilune.audioState());
  check(state === 'running' && after - before > 5000, `the audio runs and samples flow (${state}, ${after - before} frames in 0.5 s)`);
  // The output takes large buffers, so the context's time moves on by one
  // at a time; the clock the program reads what is heard by keeps pace
  // with the page's own clock between them.
  const clock = await page.evaluate(async () => {
    const off = { ours: 0, context: 0 };
    let last = [...window.vexilune.audioClock(), performance.now() / 1000];
    for (let i = 0; i < 250; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 4));
      const now = [...window.vexilune.audioClock(), performance.now() / 1000];
      const elapsed = now[2] - last[2];
      off.ours = Math.max(off.ours, Math.abs(now[0] - last[0] - elapsed) * 1000);
      off.context = Math.max(off.context, Math.abs(now[1] - last[1] - elapsed) * 1000);
      last = now;
    }
    return off;
  });
  check(clock.ours < 3 && clock.context > 10,
    'the heard clock keeps pace with the page\'s while the context time moves by whole buffers: most off in a step, ms ' + JSON.stringify(clock));
  const policy = await page.evaluate(() => [document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    window.vexilune.audioKind(), window.policyViolations]);
  check(policy[0] === "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" && policy[1] === 'AudioWorklet' &&
    policy[2].length === 0 && consoleErrors.length === 0,
    'under the strict policy the music plays through the AudioWorklet, nothing refused: ' + JSON.stringify([policy, consoleErrors]));
  check(await page.evaluate(() => document.activeElement === document.getElementById('screen')), 'the picture holds the focus while the show runs');
  const scaled = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, css: [box.width, box.height], ratio: devicePixelRatio };
  });
  // 1280×800 less the bar and the credits: about 994×746, which the
  // canvas holds pixel for pixel, the page having scaled the picture.
  check(scaled.width === scaled.css[0] * scaled.ratio && scaled.height === scaled.css[1] * scaled.ratio &&
    Math.abs(scaled.css[0] * 3 - scaled.css[1] * 4) <= 4 && scaled.css[1] > 700,
    'at 1280×800 the canvas is the 4:3 rectangle of device pixels: ' + JSON.stringify(scaled));
  await screenshot(page, 'web-1280x800');

  await press(page, ['Escape']);
  check(await waitFor(page, () => window.vexilune.ended() !== null), 'Esc ends the program');
  const goodbye = await page.evaluate(() => [window.vexilune.screenText().trim(), window.vexilune.ended().status,
    !document.getElementById('again').hidden]);
  check(goodbye[0] === 'brak rules.' && goodbye[1] === 0 && goodbye[2], 'the goodbye screen, and an offer to start again: ' + JSON.stringify(goodbye));
  const restingState = await waitFor(page, () => window.vexilune.audioState() === 'suspended');
  check(restingState, 'after the end the audio context rests: ' + (await page.evaluate(() => window.vexilune.audioState())));
  await painted(page);
  const goodbyePicture = await page.evaluate(canvasPicture);
  check(goodbyePicture.width === 640 && goodbyePicture.outside > 0, 'the goodbye line is on the canvas');
  const sharp = await paintedSharp(page);
  check(sharp.rows.ok && sharp.columns.ok && (await page.evaluate(() => window.vexilune.scaledHere())),
    'at 1280×800 the page scales a graphics frame sharp: every row and column the same size, edges blended over two device pixels at most: ' + JSON.stringify(sharp));
  // Above a couple of million device pixels the canvas holds the whole
  // multiple and the browser scales it: sharp all the same.
  await page.setViewport({ width: 2000, height: 1700 });
  await waitFor(page, () => !window.vexilune.scaledHere());
  const large = await paintedSharp(page);
  check(large.rows.ok && large.columns.ok && !(await page.evaluate(() => window.vexilune.scaledHere())),
    'at 2000×1700 the browser scales the whole multiple, sharp too: ' + JSON.stringify(large));
  // Where the fit is a whole multiple of the picture (1600×1200, 5× and
  // 6×), the canvas holds the picture as it is and the browser scales it
  // nearest (pixelated): the same sharp picture, sharp.wasm idle.
  await page.setViewport({ width: 1606, height: 1300 });
  await waitFor(page, () => document.getElementById('screen').style.width === '1600px');
  const whole = await paintedSharp(page);
  const held = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return [canvas.width, canvas.height, canvas.style.imageRendering, window.vexilune.scaledHere()].join();
  });
  check(whole.rows.ok && whole.columns.ok && whole.rows.blended === 0 && whole.columns.blended === 0 && held === '320,200,pixelated,false',
    'at a whole-multiple fit (1600×1200) the browser scales the 320×200 canvas pixelated, every edge sharp: ' + held + ' ' + JSON.stringify(whole));
  await page.setViewport({ width: 1280, height: 800 });

  // Space held on the goodbye: one new start, and the key's repeats on
  // the new page do not start the show.
  await page.keyboard.down('Space');
  await page.waitForNavigation();
  check(await waitFor(page, screenHas, 'hit space to continue'), 'Space on the goodbye starts again: the title screen comes without the setup');
  await page.keyboard.down('Space');
  await page.keyboard.down('Space');
  const ignored = await waitFor(page, () => window.vexilune.repeatsIgnored() >= 2);
  await painted(page);
  await painted(page);
  await page.keyboard.up('Space');
  check(ignored && (await page.evaluate(screenHas, 'hit space to continue')), 'the held Space repeats into nothing on the new page');
  check(!(await page.evaluate(screenHas, 'Select Sound Card')), 'no setup after the reload');

  const fullScreen = () => (document.fullscreenElement ? document.fullscreenElement.id : 'none');
  await page.click('#full-screen');
  const byButton = await waitFor(page, () => document.fullscreenElement !== null);
  await press(page, ['F11']);
  const byF11 = await waitFor(page, () => document.fullscreenElement === null);
  await page.keyboard.down('Alt');
  await press(page, ['Enter']);
  await page.keyboard.up('Alt');
  const byAltEnter = await waitFor(page, () => document.fullscreenElement !== null);
  check(byButton && byF11 && byAltEnter && (await page.evaluate(fullScreen)) === 'show',
    'the button, F11 and Alt+Enter switch full screen (the picture with its bar)');
}

// axe-core's rules at the setup, the title, the show and the goodbye, on a
// desktop and on a narrow phone: no violation.
async function accessibility(browser, server) {
  const axePath = path.join(path.resolve(puppeteerDir), 'node_modules', 'axe-core', 'axe.min.js');
  const violations = async (page) => {
    if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: axePath });
    return page.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  };
  for (const [device, viewport] of [['desktop', { width: 1280, height: 800 }], ['phone', { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true }]]) {
    const page = await freshPage(browser);
    // axe comes in as a script of its own, which the page's policy refuses.
    await page.setBypassCSP(true);
    await page.setViewport(viewport);
    await page.goto(server.url);
    const at = {};
    await waitFor(page, screenHas, 'Select Sound Card');
    at.setup = await violations(page);
    await press(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter']);
    await waitFor(page, screenHas, 'hit space to continue');
    at.title = await violations(page);
    await press(page, ['Space']);
    await waitFor(page, () => window.vexilune.frame().width === 320, null, 5000);
    at.show = await violations(page);
    await press(page, ['Escape']);
    await waitFor(page, () => window.vexilune.ended() !== null);
    at.goodbye = await violations(page);
    const found = Object.entries(at).filter(([, list]) => list.length > 0);
    check(found.length === 0, `${device}: axe-core finds no violation at the setup, the title, the show and the goodbye: ` + JSON.stringify(found));
    await page.browserContext().close();
  }
}

// Opened from the disk: the page says to start serve.sh (or serve.bat), and
// nothing fails on the way.
async function openedFromDisk(browser) {
  const page = await freshPage(browser);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto('file://' + path.join(path.resolve(siteDir), 'index.html'));
  const message = await waitFor(page, () => !document.getElementById('message').hidden && /serve\.sh/.test(document.getElementById('message-text').textContent) &&
    document.getElementById('message-text').textContent);
  await sleep(300);
  check(message && /serve\.bat/.test(message) && !/Reloading/.test(message) && errors.length === 0,
    'opened from the disk the page says to start serve.sh or serve.bat, and no error follows: ' + JSON.stringify([message, errors]));
  const scripts = ['serve.sh', 'serve.bat'].filter((name) => fs.existsSync(path.join(siteDir, name)));
  check(scripts.length === 2 && (fs.statSync(path.join(siteDir, 'serve.sh')).mode & 0o111) !== 0, 'serve.sh (executable) and serve.bat are beside index.html: ' + scripts);
  await page.browserContext().close();
}

// Each scenario by the name its ctest entry carries.
const kScenarios = {
  show: setupShowAndGoodbye,
  script_processor: scriptProcessorWithoutWorklets,
  no_sound: noSoundLeavesTheAudioAtRest,
  stored_setup: rejectedStoredSetup,
  phone: phoneCompletesTheShow,
  layout: layoutAtEverySize,
  keyboard: keyboardAndScreenReaders,
  loading: loading,
  stalls: stalledLoading,
  hidden: hiddenPageRests,
  card: cardForLinks,
  failures: failuresInPlainWords,
  accessibility: accessibility,
  from_disk: openedFromDisk,
};

async function main() {
  const names = scenario === 'all' ? Object.keys(kScenarios) : [scenario];
  const unknown = names.filter((name) => !kScenarios[name]);
  if (unknown.length > 0) {
    console.log('FAIL no scenario ' + unknown.join() + '; there are: ' + Object.keys(kScenarios).join(', '));
    process.exit(2);
  }
  const server = await serve(path.resolve(siteDir));
  // The sandbox needs user namespaces, which a root process does not get.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  try {
    for (const name of names) await kScenarios[name](browser, server);
  } finally {
    await browser.close();
    server.close();
  }
  if (failures > 0) {
    console.log(failures + ' check(s) failed');
    process.exit(1);
  }
}

main().catch((error) => {
  console.log('FAIL ' + (error.stack || error));
  process.exit(1);
});

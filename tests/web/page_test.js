// The page in headless Chromium, served from 127.0.0.1 as any static host
// would: the setup on a fresh profile, the title screen, the show with its
// music after Space, the goodbye after Esc, and no setup after a reload.
//   node page_test.js SITE_DIR PUPPETEER_DIR
'use strict';
const path = require('path');
const { serve } = require('./static_server.js');

const [siteDir, puppeteerDir] = process.argv.slice(2);
const puppeteer = require(path.join(path.resolve(puppeteerDir), 'node_modules', 'puppeteer-core'));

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
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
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

// A SOUND.CFG cut short in the browser's storage: the sound kit's error line.
async function soundErrorOnTheTextScreen(browser, server) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.evaluateOnNewDocument(() => localStorage.setItem('vexilune/SOUND.CFG', '0300'));
  await page.goto(server.url);
  check(await waitFor(page, screenHas, 'hit space to continue'), 'a stored SOUND.CFG skips the setup');
  await press(page, ['Space']);
  check(await waitFor(page, () => window.vexilune.ended() !== null), 'a broken SOUND.CFG ends the program');
  const [text, status] = await page.evaluate(() => [window.vexilune.screenText().trim(), window.vexilune.ended().status]);
  check(/^Sound Error: [^\n]+$/.test(text) && status === 1, 'its one Sound Error line is on the text screen: ' + JSON.stringify(text));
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
  const page = await (await browser.createBrowserContext()).newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', { get: () => { throw new DOMException('refused', 'SecurityError'); } });
  });
  await page.goto(server.url);
  const setup = await waitFor(page, screenHas, 'Select Sound Card');
  const note = await page.evaluate(() => document.getElementById('note').textContent);
  check(setup && note.includes('runs again'), 'refused storage: the setup runs, and the page says it will come again: ' + JSON.stringify(note));
}

async function main() {
  const server = await serve(path.resolve(siteDir));
  // The sandbox needs user namespaces, which a root process does not get.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  try {
    const page = await (await browser.createBrowserContext()).newPage();
    page.on('pageerror', (error) => check(false, 'no script error on the page: ' + error.message));
    await page.setViewport({ width: 1000, height: 800 });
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

    await page.reload();
    check(await waitFor(page, screenHas, 'hit space to continue'), 'after a reload the title screen comes without the setup');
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
    check(byButton && byF11 && byAltEnter && (await page.evaluate(fullScreen)) === 'stage',
      'the button, F11 and Alt+Enter switch full screen');

    await scriptProcessorWithoutWorklets(browser, server);
    await noSoundLeavesTheAudioAtRest(browser, server);
    await soundErrorOnTheTextScreen(browser, server);
    await failuresInPlainWords(browser, server);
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

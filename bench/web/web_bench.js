// The web build's figures: the whole show headless under node against the
// native run (show_bench, built both ways: same machine, same run, turn
// about), the same for the capture, the gzip size of what the page
// downloads, and the page's CPU share in headless Chromium while the show
// plays (against a bare page that puts frames, in the same run), while it
// is hidden, and the time to its first title picture.
//   node web_bench.js NATIVE_SHOW_BENCH NODE_SHOW_BENCH_JS NATIVE_CAPTURE NODE_CAPTURE_JS SITE_DIR ASSETS_DIR PUPPETEER_DIR
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve } = require('../../tests/web/static_server.js');

const [nativeShowBench, nodeShowBench, nativeCapture, nodeCapture, siteDir, assetsDir, puppeteerDir] = process.argv.slice(2).map((p) => path.resolve(p));
const puppeteer = require(path.join(puppeteerDir, 'node_modules', 'puppeteer-core'));
const kRuns = 5;
const kBenchPairs = 7;
const kCpuWindowS = 10;
const kPageRounds = Number(process.env.VEXILUNE_BENCH_ROUNDS || 5);
const pageOnly = process.env.VEXILUNE_BENCH_PAGE_ONLY === '1';
// The audio output device at 44100 Hz, stereo, 16 bits.
const kSoundConfig = Buffer.from('0300ffffffffffffffff44ac0a00', 'hex');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)}`;

function showDirectory() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexilune-bench-'));
  for (const name of ['vexilune.mod', 'vexilune.fnt']) fs.copyFileSync(path.join(assetsDir, name), path.join(dir, name));
  fs.writeFileSync(path.join(dir, 'SOUND.CFG'), kSoundConfig);
  return dir;
}

function timeRun(command, args, cwd) {
  const start = process.hrtime.bigint();
  const result = spawnSync(command, args, { cwd, stdio: 'ignore' });
  if (result.status !== 0) throw new Error(command + ' failed');
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// One show_bench process: its medians of the whole show and of the module
// rendered alone, each over its own runs.
function showBench(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(command + ' failed: ' + result.stderr);
  const show = result.stdout.match(/^whole show headless: ([0-9.]+) s wall/m);
  const bare = result.stdout.match(/^module alone[^:]*: ([0-9.]+) s wall/m);
  if (!show || !bare) throw new Error(command + ' printed no timings:\n' + result.stdout);
  return { show: Number(show[1]), bare: Number(bare[1]) };
}

// show_bench natively and under node, in turn: the ratio pair by pair, so
// that a drift of the machine's speed shows as spread.
function wholeShowTimes() {
  const native = [];
  const web = [];
  for (let i = 0; i < kBenchPairs; ++i) {
    native.push(showBench(nativeShowBench, []));
    web.push(showBench('node', [nodeShowBench]));
  }
  const ratios = (key) => native.map((n, i) => web[i][key] / n[key]);
  const seconds = (runs, key) => median(runs.map((r) => r[key])).toFixed(3);
  console.log(`whole show headless (show_bench), ${kBenchPairs} pairs of processes, each the median of its 9 shows:`);
  console.log(`  native ${seconds(native, 'show')} s, node ${seconds(web, 'show')} s (median of the pairs)`);
  console.log(`  node / native, pair by pair: median ${median(ratios('show')).toFixed(2)}, spread ${spread(ratios('show'))} (target ≤ 1.5)`);
  console.log(`  the module rendered alone: native ${seconds(native, 'bare')} s, node ${seconds(web, 'bare')} s, node / native median ${median(ratios('bare')).toFixed(2)}, spread ${spread(ratios('bare'))}`);
}

// The capture's whole process, --no-video: it also takes the CRC-32 of
// every frame and writes nothing.
function showTimes() {
  const dir = showDirectory();
  const args = ['--seed', '1234', '--no-video'];
  const native = [];
  const web = [];
  timeRun(nativeCapture, args, dir);
  timeRun('node', [nodeCapture, ...args], dir);
  for (let i = 0; i < kRuns; ++i) {
    native.push(timeRun(nativeCapture, args, dir));
    web.push(timeRun('node', [nodeCapture, ...args], dir));
  }
  fs.rmSync(dir, { recursive: true });
  const ratios = native.map((n, i) => web[i] / n);
  console.log(`capture --no-video, whole processes, ${kRuns} pairs in turn (each frame's CRC-32 included, node startup included):`);
  console.log(`  native ${median(native).toFixed(3)} s, node ${median(web).toFixed(3)} s (median; node ${process.version})`);
  console.log(`  node / native, run by run: median ${median(ratios).toFixed(2)}, spread ${spread(ratios)}`);
}

// Files of the site that a visit does not load: the source archive (a
// download the visitor asks for), the scripts that serve the folder, and the
// card's picture, which only link previews fetch.
const kNotLoadedByAVisit = new Set(['vexilune-source.tar.gz', 'serve.sh', 'serve.bat', 'preview.png']);

function sizes() {
  let total = 0;
  let raw = 0;
  let offered = 0;
  for (const name of fs.readdirSync(siteDir).sort()) {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
    const loaded = !kNotLoadedByAVisit.has(name);
    if (loaded) {
      total += gzipped;
      raw += bytes.length;
    } else {
      offered += bytes.length;
    }
    console.log(`  ${name.padEnd(22)} ${String(bytes.length).padStart(8)} bytes, ${String(gzipped).padStart(7)} gzip -9${loaded ? '' : ' (not loaded by a visit)'}`);
  }
  console.log(`what a visit loads: ${raw} bytes, ${total} bytes gzip -9 (${(total / 1024).toFixed(1)} KiB)`);
  console.log(`besides, on the site and not loaded by a visit: ${offered} bytes`);
}

// CPU seconds of a thread: the scheduler's own count of its time on a CPU
// (nanoseconds, /proc/…/schedstat) where the kernel keeps it; otherwise user
// + system time in ticks, which a thread that wakes some hundred times a
// second for a fraction of a tick gets only as a sample.
const tick = 100; // USER_HZ on Linux
const schedstat = (() => {
  try {
    return Number(fs.readFileSync('/proc/self/schedstat', 'utf8').split(' ')[0]) > 0;
  } catch (error) {
    return false;
  }
})();
function threadCpu(task, times) {
  if (schedstat) return Number(fs.readFileSync(`${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
  return (Number(times[11]) + Number(times[12])) / tick;
}

// CPU seconds of a process's threads, and of each of its descendants'.
function processTree(rootPid) {
  const all = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d));
  const parents = new Map();
  const info = new Map();
  for (const pid of all) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(pid, fields[1]);
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (cmdline.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      const service = (cmdline.match(/--utility-sub-type=([a-zA-Z.]+)/) || [null, ''])[1];
      const threads = new Map();
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const task = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = task.slice(task.indexOf('(') + 1, task.lastIndexOf(')')).replace(/[0-9]+$/, '');
        const times = task.slice(task.lastIndexOf(')') + 2).split(' ');
        threads.set(tid, { name, cpu: threadCpu(`/proc/${pid}/task/${tid}`, times) });
      }
      info.set(pid, { type: service ? `${type} ${service}` : type, threads });
    } catch (error) {
      // The process ended meanwhile.
    }
  }
  const tree = new Map();
  const visit = (pid) => {
    if (!info.has(pid)) return;
    tree.set(pid, info.get(pid));
    for (const [child, parent] of parents) if (parent === pid) visit(child);
  };
  visit(String(rootPid));
  return tree;
}

// CPU of each of the browser's process types over `seconds`, as % of one core.
async function cpuWindow(browser, seconds) {
  const pid = browser.process().pid;
  const before = processTree(pid);
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  const after = processTree(pid);
  const byType = new Map();
  // The renderer's and the GPU process's threads, by name (cut to 15
  // characters by Linux; a process's main thread is named chromium). A
  // thread that ended within the window is left out.
  const byThread = new Map();
  for (const [p, now] of after) {
    const then = before.get(p);
    for (const [tid, thread] of now.threads) {
      const was = then && then.threads.get(tid);
      const cpu = thread.cpu - (was ? was.cpu : 0);
      byType.set(now.type, (byType.get(now.type) || 0) + cpu);
      if (now.type !== 'renderer' && now.type !== 'gpu-process') continue;
      const key = `${now.type === 'renderer' ? 'renderer' : 'GPU'} ${thread.name}`;
      byThread.set(key, (byThread.get(key) || 0) + cpu);
    }
  }
  const share = (type) => (100 * (byType.get(type) || 0)) / wall;
  const threads = [...byThread].filter(([, cpu]) => cpu > 0).sort((a, b) => b[1] - a[1]).slice(0, 6).map(([name, cpu]) => `${name} ${((100 * cpu) / wall).toFixed(1)} %`);
  return { renderer: share('renderer'), gpu: share('gpu-process'), all: (100 * [...byType.values()].reduce((a, b) => a + b, 0)) / wall, threads };
}

async function showPlaying(browser, url, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument((hex) => localStorage.setItem('vexilune/SOUND.CFG', hex), kSoundConfig.toString('hex'));
  await page.goto(url);
  await page.waitForFunction(() => window.vexilune && window.vexilune.screenText().includes('hit space'), { timeout: 20000 });
  await page.keyboard.press('Space', { delay: 30 });
  await page.waitForFunction(() => window.vexilune.framesPlayed() > 44100, { timeout: 20000 });
  return page;
}

const figure = (m) => `renderer ${m.renderer.toFixed(1)} % + GPU ${m.gpu.toFixed(1)} % = ${(m.renderer + m.gpu).toFixed(1)} % (all processes ${m.all.toFixed(1)} %)`;
const cost = (m) => m.renderer + m.gpu;

// The show's page against the two bare pages (bare/: the put page, CSS
// stretching its 320×200 canvas; the sharp page, nearest to the whole
// multiple and one smooth draw to the fit), each at the size the show's
// picture takes, in turn in the same browser, at 1280×800 and where the fit
// is a whole multiple (1600×1200); then the show's page while hidden behind
// another tab; then navigation to the first title picture.
async function pageCosts() {
  console.log(`  (CPU time by thread from ${schedstat ? 'the scheduler (schedstat)' : 'user + system ticks'}; ${kPageRounds} rounds of ${kCpuWindowS} s; load ${os.loadavg()[0].toFixed(1)})`);
  const server = await serve(siteDir);
  const bare = await serve(path.join(__dirname, 'bare'));
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const measure = async (open) => {
    const page = await open();
    await sleep(2000);
    const m = await cpuWindow(browser, kCpuWindowS);
    await page.close();
    return m;
  };
  const barePage = (viewport, fit, sharp) => async () => {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(`${bare.url}?w=${fit[0]}&h=${fit[1]}${sharp ? '&sharp=1' : ''}`);
    return page;
  };
  try {
    const sizes = [['1280×800', { width: 1280, height: 800 }, 'sharp', 1.15], ['1600×1200 fit', { width: 1606, height: 1300 }, 'put', 1.3]];
    for (const [name, viewport, against, target] of sizes) {
      const ratios = { put: [], sharp: [] };
      // The picture's size on the page, for the bare pages: the show's fit.
      const probe = await showPlaying(browser, server.url, viewport);
      const fit = await probe.evaluate(() => ['width', 'height'].map((side) => parseFloat(document.getElementById('screen').style[side])));
      await probe.close();
      for (let round = 0; round < kPageRounds; ++round) {
        // The three pages in turn, in the opposite order every other round,
        // so that a drift of the machine's speed weighs on none of them
        // more than on the others.
        const pages = [
          ['show', () => measure(() => showPlaying(browser, server.url, viewport))],
          ['put', () => measure(barePage(viewport, fit, false))],
          ['sharp', () => measure(barePage(viewport, fit, true))],
        ];
        if (round % 2 === 1) pages.reverse();
        const m = {};
        for (const [kind, run] of pages) m[kind] = await run();
        const { show, put, sharp } = m;
        ratios.put.push(cost(show) / cost(put));
        ratios.sharp.push(cost(show) / cost(sharp));
        console.log(`  ${name}, round ${round + 1} (picture ${fit.join('×')} CSS px):`);
        console.log(`    the show        ${figure(show)}`);
        console.log(`    bare put page   ${figure(put)}`);
        console.log(`    bare sharp page ${figure(sharp)}`);
        console.log(`    busiest threads, show: ${show.threads.join(', ')}`);
        console.log(`    busiest threads, bare put page: ${put.threads.join(', ')}`);
      }
      for (const kind of ['put', 'sharp']) {
        const goal = kind === against ? ` (target ≤ ${target})` : '';
        console.log(`${name}: the show's page / the bare ${kind} page, renderer + GPU, round by round: median ${median(ratios[kind]).toFixed(2)}, spread ${spread(ratios[kind])}${goal}, load ${os.loadavg()[0].toFixed(1)}`);
      }
    }

    const page = await showPlaying(browser, server.url);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden);
    await sleep(2000);
    const played = await page.evaluate(() => window.vexilune.framesPlayed());
    const hiddenCost = await cpuWindow(browser, kCpuWindowS);
    const playedHidden = (await page.evaluate(() => window.vexilune.framesPlayed())) - played;
    console.log(`the show's page hidden behind another tab, music playing (${playedHidden} frames in ${kCpuWindowS} s): ${figure(hiddenCost)}`);
    await other.close();
    await page.close();

    const times = [];
    for (let i = 0; i < kRuns; ++i) {
      const context = await browser.createBrowserContext();
      const fresh = await context.newPage();
      await fresh.setViewport({ width: 1280, height: 800 });
      await fresh.evaluateOnNewDocument((hex) => localStorage.setItem('vexilune/SOUND.CFG', hex), kSoundConfig.toString('hex'));
      await fresh.goto(server.url);
      await fresh.waitForFunction(() => window.vexilune && window.vexilune.firstTitleMs() !== null, { timeout: 20000 });
      times.push(await fresh.evaluate(() => [window.vexilune.firstPictureMs(), window.vexilune.firstTitleMs()]));
      await context.close();
    }
    const first = times.map((t) => Math.round(t[0]));
    const title = times.map((t) => Math.round(t[1]));
    console.log(`navigation to the first picture painted (a new profile each, served from 127.0.0.1): median ${median(first)} ms, spread ${spread(first)} ms`);
    console.log(`navigation to the title screen ("hit space", after the program's own start-up lines): median ${median(title)} ms, spread ${spread(title)} ms`);
  } finally {
    await browser.close();
    server.close();
    bare.close();
  }
}

async function main() {
  if (pageOnly) {
    await pageCosts();
    return;
  }
  console.log(`== machine: ${os.cpus().length} CPUs, ${os.cpus()[0].model}, load ${os.loadavg()[0].toFixed(1)}`);
  console.log('== the whole show headless');
  wholeShowTimes();
  console.log('== the capture');
  showTimes();
  console.log('== what the page downloads');
  sizes();
  console.log('== the page in headless Chromium, CPU by process type');
  await pageCosts();
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});

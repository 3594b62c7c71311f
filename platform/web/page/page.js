// vexilune's page: loads the program and its data files with a progress bar,
// keeps SOUND.CFG in the browser's storage, paints the screen at each display
// refresh, runs the audio output the program feeds, and gives touch screens
// and screen readers their way into the show.
'use strict';

(function () {
  const kStorageKey = 'vexilune/SOUND.CFG';
  const kDataFiles = ['vexilune.mod', 'vexilune.fnt'];
  // The player mixes at 4000 to 49170 Hz.
  const kMaxRateHz = 49170;
  // A file from which nothing has come for this long is given up.
  const kStallMs = window.vexiluneStallMs || 20000;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const touchDevice = window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;

  let failed = false;
  function showMessage(text) {
    failed = true;
    $('message-text').textContent = text;
    $('progress').hidden = true;
    $('progress-text').textContent = '';
    $('message').hidden = false;
    canvas.hidden = true;
    announce(text);
  }

  // A passing word above the picture.
  let noteTimer = 0;
  function note(text) {
    $('note').textContent = text;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => ($('note').textContent = ''), 10000);
  }

  // --- The live region: what changed, once per change ------------------------
  const announced = [];
  function announce(text) {
    if (!text) return;
    announced.push(text);
    $('announce').textContent = text;
  }

  // A text screen's line without its boxes and frames.
  const plain = (line) => line.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim();

  // The words of `line` where it differs from `was`, whole words taken: a
  // field's value as it is typed, a new entry, an error line.
  const boundary = (c) => c === undefined || /[\s\u2500-\u259f]/.test(c);
  function changedWords(was, line) {
    const a = Array.from(was || '');
    const b = Array.from(line);
    let first = 0;
    while (first < b.length && a[first] === b[first]) ++first;
    let last = b.length - 1;
    for (let i = a.length - 1; last >= first && i >= first && a[i] === b[last]; --i) --last;
    if (first > last) return plain(line);
    while (first > 0 && !boundary(b[first - 1])) --first;
    while (last < b.length - 1 && !boundary(b[last + 1])) ++last;
    return plain(b.slice(first, last + 1).join(''));
  }

  let shownLines = null;
  let shownAttributes = null;
  const rowAttributes = (attributes, row) => attributes.subarray(row * 80, row * 80 + 80).join();

  // The lines whose words changed, and of the lines that changed colour only
  // the one that took on the colours another one left (the highlight moved
  // there); a screen that changed all over is read out whole.
  function screenChanged(text, attributes) {
    $('screen-text').textContent = text;
    const lines = text.split('\n').slice(0, 25);
    const before = shownLines;
    const beforeAttributes = shownAttributes;
    shownLines = lines;
    shownAttributes = attributes;
    if (before === null || beforeAttributes === null) {
      announce(lines.map(plain).filter(Boolean).join('. '));
      return;
    }
    const worded = [];
    const coloured = [];
    for (let row = 0; row < lines.length; ++row) {
      if (lines[row] !== before[row]) worded.push(row);
      else if (rowAttributes(attributes, row) !== rowAttributes(beforeAttributes, row)) coloured.push(row);
    }
    // Of the lines that changed colour only, those now in the colours the
    // fewest lines have: where the highlight went, not where it left.
    const patterns = new Map();
    for (let row = 0; row < lines.length; ++row) {
      const pattern = rowAttributes(attributes, row);
      patterns.set(pattern, (patterns.get(pattern) || 0) + 1);
    }
    const rarest = Math.min(...coloured.map((row) => patterns.get(rowAttributes(attributes, row))));
    const marked = coloured.filter((row) => patterns.get(rowAttributes(attributes, row)) === rarest);
    const said = (row) => (worded.includes(row) ? changedWords(before[row], lines[row]) : plain(lines[row]));
    const rows = worded.concat(marked).sort((a, b) => a - b);
    announce(rows.map(said).filter(Boolean).join('. '));
  }

  // --- Storage: SOUND.CFG as hex under one key -------------------------------
  const storage = {
    load() {
      try {
        const hex = window.localStorage.getItem(kStorageKey);
        if (hex === null) return null;
        if (!/^([0-9a-f]{2})+$/.test(hex)) {
          window.localStorage.removeItem(kStorageKey);
          note('The sound setup kept in this browser could not be read, so the page dropped it: the setup runs again.');
          return null;
        }
        return Uint8Array.from(hex.match(/../g), (pair) => parseInt(pair, 16));
      } catch (error) {
        this.refused();
        return null;
      }
    },
    save(bytes) {
      try {
        window.localStorage.setItem(kStorageKey, Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(''));
        note('The sound setup is saved in this browser.');
      } catch (error) {
        this.refused();
      }
    },
    forget() {
      try {
        window.localStorage.removeItem(kStorageKey);
        note('The sound setup is forgotten: it runs again on the next start.');
        return true;
      } catch (error) {
        this.refused();
        return false;
      }
    },
    refused() {
      note('This browser does not let the page keep the sound setup, so it runs again on every visit.');
    },
  };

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
  // scales the whole multiple as on a graphics card.
  const kScaledHereMaxPixels = 2200000;
  let picture = null;
  let paintPending = false;
  let fitted = { width: 0, height: 0, ratio: 1 };
  let sharp = null;
  const scaledHere = () => sharp !== null && fitted.width * fitted.height <= kScaledHereMaxPixels;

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
    if (!paintPending) {
      paintPending = true;
      window.requestAnimationFrame(paint);
    }
    if (canvas.hidden && !failed) {
      canvas.hidden = false;
      $('message').hidden = true;
      document.body.classList.add('running');
      fit();
      if (!document.activeElement || document.activeElement === document.body) canvas.focus({ preventScroll: true });
    }
  }

  // The most recent scan-out, at the display refresh after it; a still
  // picture asks for no refreshes at all.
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

  // The largest 4:3 rectangle of whole device pixels that the stage holds.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    let width = Math.floor(box.width * ratio);
    let height = Math.floor(box.height * ratio);
    if (width * 3 > height * 4) width = Math.floor((height * 4) / 3);
    else height = Math.floor((width * 3) / 4);
    fitted = { width: Math.max(width, 4), height: Math.max(height, 3), ratio };
    // Centred on whole device pixels: placed half a pixel off, the picture
    // would be resampled on its way to the screen.
    canvas.style.left = Math.floor((box.width * ratio - fitted.width) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((box.height * ratio - fitted.height) / 2) / ratio + 'px';
    sizeCanvas();
  }

  function sizeCanvas() {
    const width = picture ? picture.width : 640;
    const height = picture ? picture.height : 400;
    const across = scaledHere() ? fitted.width : Math.max(1, Math.floor(fitted.width / width)) * width;
    const down = scaledHere() ? fitted.height : Math.max(1, Math.floor(fitted.height / height)) * height;
    scaler = null;
    if (canvas.width !== across || canvas.height !== down) {
      canvas.width = across;
      canvas.height = down;
    }
    if (picture !== null) paint();
    canvas.style.width = fitted.width / fitted.ratio + 'px';
    canvas.style.height = fitted.height / fitted.ratio + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => note('The browser refused full screen.'));
    }
  }

  // --- Audio output ------------------------------------------------------------
  const audio = {
    context: null,
    worklet: null, // the promise of the worklet's module, or null without worklets
    node: null,
    port: null,
    fallbackQueue: null,
    resting: false, // suspended while no output is open; keys do not wake it
    openings: 0, // outputs opened or closed so far
    status: 0,
    report: { frame: 0, at: 0, queued: 0 },

    available() {
      return typeof window.AudioContext === 'function';
    },

    // In a key handler: browsers start audio only from a user gesture.
    gesture() {
      if (!this.available()) return;
      if (this.context === null) {
        // The show only plays, so the output may take large buffers: the
        // browser's audio threads then wake some forty times a second
        // instead of a hundred (Chromium's). What is heard stays on time:
        // the program reads the output's latency, whatever it is.
        try {
          this.context = new AudioContext({ latencyHint: 'playback' });
          if (this.context.sampleRate > kMaxRateHz) {
            this.context.close();
            this.context = new AudioContext({ latencyHint: 'playback', sampleRate: 44100 });
          }
        } catch (error) {
          this.context = null;
          return;
        }
        if (this.context.audioWorklet) this.worklet = this.context.audioWorklet.addModule('audio_output.js');
      }
      if (this.context.state === 'suspended' && !this.resting) this.context.resume().catch(() => {});
    },

    // Nothing plays: a running context keeps the browser's audio threads
    // busy even in silence, so it is suspended until an output opens.
    rest() {
      this.resting = true;
      if (this.context !== null && this.context.state === 'running') this.context.suspend().catch(() => {});
    },

    open(pump) {
      if (!this.available()) return false;
      this.resting = false;
      this.gesture();
      if (this.context === null) return false;
      this.status = 0;
      this.report = { frame: 0, at: this.context.currentTime, queued: 0 };
      // The output starts later; by then it may have been closed, and the
      // program's side of it gone: nothing of it may reach the program then.
      const opening = ++this.openings;
      const current = () => opening === this.openings;
      const onReport = (report) => {
        if (!current()) return;
        this.report = report;
        pump();
      };
      const start = (how) => {
        if (current()) how.call(this, onReport);
      };
      const started = this.worklet
        ? this.worklet.then(() => start(this.startWorklet)).catch(() => start(this.startFallback))
        : Promise.resolve().then(() => start(this.startFallback));
      started.then(() => current() && this.whenRunning()).catch(() => {
        if (current()) this.status = -1;
      });
      return true;
    },

    startWorklet(onReport) {
      const node = new AudioWorkletNode(this.context, 'vexilune-output', {
        numberOfInputs: 0,
        outputChannelCount: [2],
      });
      node.port.onmessage = (event) => onReport(event.data);
      node.connect(this.context.destination);
      this.node = node;
      this.port = node.port;
      this.kind = 'AudioWorklet';
    },

    startFallback(onReport) {
      const queue = new window.VexiluneSampleQueue();
      const node = this.context.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer;
        queue.pull(out.getChannelData(0), out.getChannelData(1));
        onReport({ frame: queue.played, at: event.playbackTime + out.length / out.sampleRate, queued: queue.queued });
      };
      node.connect(this.context.destination);
      this.node = node;
      this.fallbackQueue = queue;
      this.kind = 'ScriptProcessor';
    },

    whenRunning() {
      const check = () => {
        if (this.node === null) return;
        if (this.context.state === 'running') this.status = 1;
        else if (this.context.state === 'closed') this.status = -1;
      };
      check();
      this.context.onstatechange = check;
    },

    state() {
      if (this.status === 1 && this.context.state !== 'running') return -1;
      return this.status;
    },
    rate() {
      return this.context.sampleRate;
    },
    latency() {
      return (this.context.baseLatency || 0) + (this.context.outputLatency || 0);
    },
    write(samples) {
      const block = samples.slice();
      if (this.port) this.port.postMessage(block, [block.buffer]);
      else if (this.fallbackQueue) this.fallbackQueue.push(block);
    },
    position() {
      return { frame: this.report.frame, at: this.report.at, queued: this.report.queued, now: this.now() };
    },
    // The context's time now. Its currentTime moves on by a whole buffer of
    // the output at a time (23 ms with large buffers), so it is read from
    // the output's timestamp instead, carried forward on the page's clock:
    // the context time heard at a given moment, plus the latency. Carried
    // no further than two buffers, should the output stall.
    now() {
      const context = this.context;
      const stamp = typeof context.getOutputTimestamp === 'function' ? context.getOutputTimestamp() : null;
      if (stamp === null || !(stamp.performanceTime > 0) || context.state !== 'running') return context.currentTime;
      const most = Math.max(2 * (context.baseLatency || 0), 0.05);
      const since = Math.min(Math.max((performance.now() - stamp.performanceTime) / 1000, 0), most);
      return stamp.contextTime + since + this.latency();
    },
    clear() {
      if (this.port) this.port.postMessage('clear');
      else if (this.fallbackQueue) this.fallbackQueue.clear();
    },
    close() {
      this.openings += 1;
      if (this.port) this.port.onmessage = null;
      if (this.node) {
        this.node.onaudioprocess = null;
        this.node.disconnect();
      }
      this.node = null;
      this.port = null;
      this.fallbackQueue = null;
      this.status = 0;
      this.rest();
    },
    // For the page's own checks: whether samples reach the output.
    framesPlayed() {
      return this.report.frame;
    },
  };

  // --- Keys ------------------------------------------------------------------
  // The program listens to the whole window. Before it: Tab moves the focus
  // and never reaches it; a focused button or link takes Enter and Space
  // itself; and a key already held when the page loaded (the Space that
  // started it again) repeats into nothing until it is pressed afresh.
  const pressedHere = new Set();
  let repeatsIgnored = 0;
  function keyGuard(event) {
    const target = event.target;
    const onControl = target instanceof Element && target !== canvas && target.closest('button, a') !== null;
    const activates = event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space';
    if (event.code === 'Tab' || (onControl && activates && !event.altKey)) {
      event.stopImmediatePropagation();
      return;
    }
    if (event.type === 'keyup') {
      pressedHere.delete(event.code);
    } else if (!event.repeat) {
      pressedHere.add(event.code);
    } else if (!pressedHere.has(event.code)) {
      repeatsIgnored += 1;
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }
  window.addEventListener('keydown', keyGuard, true);
  window.addEventListener('keyup', keyGuard, true);

  // A key as the keyboard would send it, for the on-screen keys and taps.
  function sendKey(code, key) {
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { code, key, bubbles: true, cancelable: true }));
    }
  }

  const kTouchKeys = [
    ['↑', 'ArrowUp', 'ArrowUp', 'Up'],
    ['↓', 'ArrowDown', 'ArrowDown', 'Down'],
    ['←', 'ArrowLeft', 'ArrowLeft', 'Left'],
    ['→', 'ArrowRight', 'ArrowRight', 'Right'],
    ['Enter', 'Enter', 'Enter'],
    ['Esc', 'Escape', 'Escape'],
    ['Space', 'Space', ' '],
  ];
  const kHexDigits = '0123456789ABCDEF';

  function touchKey(label, code, key, name) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.tabIndex = -1;
    if (name) button.setAttribute('aria-label', name);
    button.dataset.code = code;
    button.addEventListener('click', (event) => {
      event.preventDefault();
      sendKey(code, key);
      canvas.focus({ preventScroll: true });
    });
    return button;
  }

  // The arrows, Enter, Esc and Space; the digits (and A to F) while the
  // setup asks for a number.
  let digitsShown = null;
  function buildTouchKeys() {
    const keys = $('keys');
    for (const [label, code, key, name] of kTouchKeys) keys.appendChild(touchKey(label, code, key, name));
    const digits = document.createElement('span');
    digits.className = 'digits';
    digits.id = 'digits';
    for (const digit of kHexDigits) {
      const code = digit <= '9' ? 'Digit' + digit : 'Key' + digit;
      digits.appendChild(touchKey(digit, code, digit));
    }
    digits.appendChild(touchKey('⌫', 'Backspace', 'Backspace', 'Backspace'));
    keys.appendChild(digits);
    keys.hidden = false;
  }

  function showDigitsFor(text) {
    if (!touchDevice) return;
    const wanted = /HEXADECIMAL/.test(text) ? kHexDigits : /DECIMAL/.test(text) ? '0123456789' : '';
    if (wanted === digitsShown) return;
    digitsShown = wanted;
    const digits = $('digits');
    digits.hidden = wanted === '';
    for (const button of digits.children) {
      button.hidden = button.dataset.code !== 'Backspace' && !wanted.includes(button.textContent);
    }
    fit();
  }

  // The picture tapped or clicked: Space on the title (the gesture that
  // opens the sound), a new start on the goodbye.
  canvas.addEventListener('click', () => {
    canvas.focus({ preventScroll: true });
    if (ended !== null) startAgain();
    else if (/hit space/i.test($('screen-text').textContent)) sendKey('Space', ' ');
  });

  // The help line in full, and in short where the bar is narrow.
  function help(text, short = text) {
    const line = $('help');
    if (line.dataset.text === text) return;
    line.dataset.text = text;
    line.replaceChildren();
    for (const [words, kind] of [[text, 'long'], [short, 'short']]) {
      const span = document.createElement('span');
      span.className = kind;
      span.textContent = words;
      if (kind === 'short') span.setAttribute('aria-hidden', 'true');
      line.appendChild(span);
    }
    line.title = text;
    announce(text);
  }

  // --- The program's end ---------------------------------------------------------
  let ended = null;
  let storedConfig = null;
  function programEnded(status) {
    ended = { status };
    const soundError = status !== 0 && storedConfig !== null && /^\s*Sound Error/.test($('screen-text').textContent);
    $('again').hidden = false;
    $('forget-again').hidden = !soundError;
    $('forget').hidden = soundError;
    const again = touchDevice ? 'Tap the picture or Start again' : 'Space or Enter starts it again';
    const againShort = touchDevice ? 'Tap to start again' : 'Space: again';
    if (soundError) help('The sound setup kept in this browser did not work: forget it and start again to run the setup.', 'The setup did not work');
    else if (status === 0) help('The show has ended. ' + again + '.', againShort);
    else help('The program ended with an error (the line on the screen says which). ' + again + '.', 'Error. ' + againShort);
  }
  function startAgain() {
    window.location.reload();
  }

  // --- Loading -----------------------------------------------------------------
  // Bytes of the wasm and the data files as they arrive, for the bar.
  const arriving = new Map();
  function showProgress() {
    let got = 0;
    let total = 0;
    for (const file of arriving.values()) {
      got += file.got;
      total += Math.max(file.total, file.got);
    }
    if (failed || total === 0) return;
    $('progress').hidden = false;
    $('progress').value = got / total;
    $('progress-text').textContent = `${Math.round(got / 1024)} of ${Math.round(total / 1024)} KB`;
  }

  class LoadError extends Error {}

  // The file's bytes; an error that names it and says what went wrong.
  function loadFile(name) {
    const controller = new AbortController();
    let timer = 0;
    const wait = () => {
      clearTimeout(timer);
      timer = setTimeout(() => controller.abort(), kStallMs);
    };
    wait();
    const file = { got: 0, total: 0 };
    return fetch(name, { signal: controller.signal })
      .then((response) => {
        if (!response.ok) throw new LoadError(name + ' (the server answered ' + response.status + ')');
        file.total = Number(response.headers.get('Content-Length')) || 0;
        arriving.set(name, file);
        showProgress();
        if (!response.body) return response.arrayBuffer();
        const reader = response.body.getReader();
        const chunks = [];
        const read = () =>
          reader.read().then(({ done, value }) => {
            if (done) return chunks;
            wait();
            chunks.push(value);
            file.got += value.length;
            showProgress();
            return read();
          });
        return read().then((parts) => {
          const bytes = new Uint8Array(file.got);
          let at = 0;
          for (const part of parts) {
            bytes.set(part, at);
            at += part.length;
          }
          return bytes.buffer;
        });
      })
      .then(
        (buffer) => {
          clearTimeout(timer);
          return buffer;
        },
        (error) => {
          clearTimeout(timer);
          if (error instanceof LoadError) throw error;
          if (controller.signal.aborted) {
            throw new LoadError(name + ': nothing came from the server for ' + Math.round(kStallMs / 1000) + ' s');
          }
          throw new LoadError(name + ' (the server did not answer)');
        });
  }

  const cannotLoad = (error) => showMessage('The show cannot start: the page could not load ' + error.message + '. Reloading the page may help.');

  function installFiles(Module, files, config) {
    Module.addRunDependency('data files');
    files.then((buffers) => {
      buffers.forEach((buffer, i) => Module.FS.writeFile(kDataFiles[i], new Uint8Array(buffer)));
      if (config) Module.FS.writeFile('SOUND.CFG', config);
      // The setup writes SOUND.CFG beside itself and renames it into place;
      // the program's file calls reach the file system through FS.rename.
      const rename = Module.FS.rename;
      Module.FS.rename = (from, to) => {
        rename(from, to);
        if (/(^|\/)sound\.cfg$/i.test(to)) storage.save(Module.FS.readFile(to));
      };
      Module.removeRunDependency('data files');
    }, cannotLoad);
  }

  function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showMessage('This browser cannot run WebAssembly, which the show needs. A current Firefox, Chrome, Edge or Safari can.');
      return;
    }
    storedConfig = storage.load();
    loadSharp();
    // Everything at once: the program's script, its wasm and the data files.
    const wasm = loadFile('vexilune.wasm');
    const files = Promise.all(kDataFiles.map(loadFile));
    wasm.catch(cannotLoad);
    const Module = {
      page: { present, textLines: (text, attributes) => { showDigitsFor(text); screenChanged(text, attributes); }, toggleFullScreen, audio, programEnded },
      preRun: [() => installFiles(Module, files, storedConfig)],
      // The page fetches the wasm itself: the loader would wait for ever on a
      // request that fails, and a host may serve .wasm under any type.
      instantiateWasm: (imports, receive) => {
        wasm.then((bytes) =>
          WebAssembly.instantiate(bytes, imports).then(
            (result) => receive(result.instance),
            (error) => showMessage('The show cannot start: this browser could not run vexilune.wasm (' + error.message + ').')),
        () => {});
        return {};
      },
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => {
        showMessage('The show stopped: the program could not run (' + what + '). Reloading the page may help.');
      },
    };
    window.Module = Module;
    const script = document.createElement('script');
    script.src = 'vexilune.js';
    const timer = setTimeout(() => cannotLoad(new LoadError('vexilune.js: nothing came from the server for ' + Math.round(kStallMs / 1000) + ' s')), kStallMs);
    script.onload = () => clearTimeout(timer);
    script.onerror = () => {
      clearTimeout(timer);
      cannotLoad(new LoadError('vexilune.js from the server'));
    };
    document.body.appendChild(script);
  }

  // --- The bar ---------------------------------------------------------------
  // A button clicked with the mouse hands the focus back to the picture, so
  // that the keys keep going to the program.
  const backToPicture = (event) => {
    if (event.detail > 0) canvas.focus({ preventScroll: true });
  };
  $('full-screen').addEventListener('click', (event) => {
    backToPicture(event);
    toggleFullScreen();
  });
  $('again').addEventListener('click', startAgain);
  $('forget').addEventListener('click', (event) => {
    backToPicture(event);
    storage.forget();
  });
  $('forget-again').addEventListener('click', () => {
    if (storage.forget()) startAgain();
  });
  window.addEventListener('keydown', (event) => {
    if (ended !== null && !event.repeat && (event.code === 'Space' || event.code === 'Enter')) startAgain();
  });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  $('stage').addEventListener('pointerdown', () => {
    if (!canvas.hidden) canvas.focus({ preventScroll: true });
  });

  // What the page offers for checking it from outside (tests, benchmarks).
  window.vexilune = {
    audioState: () => (audio.context ? audio.context.state : 'none'),
    audioKind: () => audio.kind || 'none',
    framesPlayed: () => audio.framesPlayed(),
    // The output's clock as the program reads it, and the context's own.
    audioClock: () => (audio.context ? [audio.now(), audio.context.currentTime] : null),
    ended: () => ended,
    screenText: () => $('screen-text').textContent,
    announcements: () => announced.slice(),
    repeatsIgnored: () => repeatsIgnored,
    frame: () => picture,
    scaledHere,
    softwareRenderer,
    presented: () => presentedCount,
    firstPictureMs: () => firstPictureMs,
    firstTitleMs: () => firstTitleMs,
  };

  // The script is here: the line for its absence never shows.
  $('stuck').hidden = true;
  $('bar').hidden = false;
  if (touchDevice) buildTouchKeys();
  showDigitsFor('');
  if (touchDevice) help('Tap the picture to start the show, Esc to end it.', 'Tap to start, Esc ends');
  else help('Space starts the show, Esc ends it.', 'Space starts, Esc ends');
  fit();
  start();
})();

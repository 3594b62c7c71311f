// vexilune's page: loads the program and its data files, keeps SOUND.CFG in
// the browser's storage, paints the screen at each display refresh, and runs
// the audio output the program feeds.
'use strict';

(function () {
  const kStorageKey = 'vexilune/SOUND.CFG';
  const kDataFiles = ['vexilune.mod', 'vexilune.fnt'];
  // The picture is 4:3; these are its smallest whole-number size in pixels.
  const kUnitWidth = 320;
  const kUnitHeight = 240;
  // The player mixes at 4000 to 49170 Hz.
  const kMaxRateHz = 49170;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');

  function showMessage(text) {
    $('message').textContent = text;
    $('message').hidden = false;
    canvas.hidden = true;
  }

  function note(text) {
    $('note').textContent = text;
  }

  // --- Storage: SOUND.CFG as hex under one key -------------------------------
  const storage = {
    load() {
      try {
        const hex = window.localStorage.getItem(kStorageKey);
        if (!hex || !/^([0-9a-f]{2})+$/.test(hex)) return null;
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
      } catch (error) {
        this.refused();
      }
    },
    refused() {
      note('This browser does not let the page keep the sound setup, so it runs again on every visit.');
    },
  };

  // --- Screen ----------------------------------------------------------------
  const context2d = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  let image = null;
  let paintPending = false;

  function present(pixels, width, height) {
    if (canvas.width !== width || canvas.height !== height || image === null) {
      canvas.width = width;
      canvas.height = height;
      image = context2d.createImageData(width, height);
    }
    image.data.set(pixels);
    if (!paintPending) {
      paintPending = true;
      window.requestAnimationFrame(paint);
    }
    if (canvas.hidden) {
      canvas.hidden = false;
      $('message').hidden = true;
      fit();
    }
  }

  // The most recent scan-out, at the display refresh after it; a still
  // picture asks for no refreshes at all.
  function paint() {
    paintPending = false;
    context2d.putImageData(image, 0, 0);
  }

  // The largest whole multiple of 320×240 device pixels that fits, else the
  // largest 4:3 rectangle that does.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    const width = box.width * ratio;
    const height = box.height * ratio;
    const scale = Math.floor(Math.min(width / kUnitWidth, height / kUnitHeight));
    let w;
    let h;
    if (scale >= 1) {
      w = kUnitWidth * scale;
      h = kUnitHeight * scale;
    } else if (width * 3 >= height * 4) {
      h = height;
      w = (height * 4) / 3;
    } else {
      w = width;
      h = (width * 3) / 4;
    }
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => note('The browser refused full screen.'));
    }
  }

  // --- Audio output ------------------------------------------------------------
  // Blocks of interleaved stereo floats, played in order; silence where it
  // runs dry. Used inside the worklet and by the ScriptProcessor fallback.
  class SampleQueue {
    constructor() {
      this.blocks = [];
      this.offset = 0;
      this.queued = 0;
      this.played = 0;
    }
    push(block) {
      this.blocks.push(block);
      this.queued += block.length / 2;
    }
    // The frames dropped count as passed, so the stream's frame count stays
    // that of the frames written to it.
    clear() {
      this.played += this.queued;
      this.blocks = [];
      this.offset = 0;
      this.queued = 0;
    }
    pull(left, right) {
      let n = 0;
      while (n < left.length && this.blocks.length > 0) {
        const block = this.blocks[0];
        while (n < left.length && this.offset < block.length) {
          left[n] = block[this.offset];
          right[n] = block[this.offset + 1];
          this.offset += 2;
          n += 1;
        }
        if (this.offset >= block.length) {
          this.blocks.shift();
          this.offset = 0;
        }
      }
      left.fill(0, n);
      right.fill(0, n);
      this.queued -= n;
      this.played += n;
    }
  }

  // Runs in the AudioWorkletGlobalScope (built into the worklet's source).
  function workletMain() {
    class VexiluneOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = new SampleQueue();
        this.quanta = 0;
        this.port.onmessage = (event) => {
          if (event.data === 'clear') this.queue.clear();
          else this.queue.push(event.data);
        };
      }
      process(inputs, outputs) {
        const out = outputs[0];
        this.queue.pull(out[0], out[1]);
        // About every 93 ms: where the stream stands, which also asks the
        // program for more should it be busy or asleep (it tops the stream
        // up itself at every frame it shows).
        this.quanta += 1;
        if (this.quanta % 32 === 0) {
          this.port.postMessage({
            frame: this.queue.played,
            at: currentTime + out[0].length / sampleRate,
            queued: this.queue.queued,
          });
        }
        return true;
      }
    }
    registerProcessor('vexilune-output', VexiluneOutput);
  }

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
        try {
          this.context = new AudioContext();
          if (this.context.sampleRate > kMaxRateHz) {
            this.context.close();
            this.context = new AudioContext({ sampleRate: 44100 });
          }
        } catch (error) {
          this.context = null;
          return;
        }
        if (this.context.audioWorklet) {
          const source = SampleQueue.toString() + '\n(' + workletMain.toString() + ')();\n';
          const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
          this.worklet = this.context.audioWorklet.addModule(url);
        }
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
      const queue = new SampleQueue();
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
      return { frame: this.report.frame, at: this.report.at, queued: this.report.queued, now: this.context.currentTime };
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

  // --- The program's end ---------------------------------------------------------
  let ended = null;
  function programEnded(status) {
    ended = { status };
    $('again').hidden = false;
    $('help').textContent =
      status === 0 ? 'The show has ended. Space or Enter starts it again.' : 'The program ended with an error (the line on the screen says which). Space or Enter starts it again.';
  }
  function startAgain() {
    window.location.reload();
  }

  // --- Loading -----------------------------------------------------------------
  function loadFile(name) {
    return fetch(name).then((response) => {
      if (!response.ok) throw new Error(name + ' (the server answered ' + response.status + ')');
      return response.arrayBuffer();
    }, () => {
      throw new Error(name + ' (the server did not answer)');
    });
  }

  function installFiles(Module, config) {
    Module.addRunDependency('data files');
    Promise.all(kDataFiles.map(loadFile)).then((buffers) => {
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
    }, (error) => {
      showMessage('The show cannot start: the page could not load ' + error.message + '.');
    });
  }

  function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showMessage('This browser cannot run WebAssembly, which the show needs. A current Firefox, Chrome, Edge or Safari can.');
      return;
    }
    const config = storage.load();
    const Module = {
      page: { present, textLines: (text) => ($('screen-text').textContent = text), toggleFullScreen, audio, programEnded },
      preRun: [() => installFiles(Module, config)],
      // The page fetches the wasm itself: the loader would wait for ever on a
      // request that fails, and a host may serve .wasm under any type.
      instantiateWasm: (imports, receive) => {
        const run = (bytes) =>
          WebAssembly.instantiate(bytes, imports).then(
            (result) => receive(result.instance),
            (error) => showMessage('The show cannot start: this browser could not run vexilune.wasm (' + error.message + ').'));
        loadFile('vexilune.wasm').then(run, (error) => {
          showMessage('The show cannot start: the page could not load ' + error.message + '.');
        });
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
    script.onerror = () => showMessage('The show cannot start: the page could not load vexilune.js from the server.');
    document.body.appendChild(script);
  }

  $('full-screen').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullScreen();
  });
  $('again').addEventListener('click', startAgain);
  $('forget').addEventListener('click', (event) => {
    event.preventDefault();
    storage.forget();
  });
  window.addEventListener('keydown', (event) => {
    if (ended !== null && (event.code === 'Space' || event.code === 'Enter')) startAgain();
  });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  // What the page offers for checking it from outside (tests, benchmarks).
  window.vexilune = {
    audioState: () => (audio.context ? audio.context.state : 'none'),
    audioKind: () => audio.kind || 'none',
    framesPlayed: () => audio.framesPlayed(),
    ended: () => ended,
    screenText: () => $('screen-text').textContent,
  };

  fit();
  start();
})();

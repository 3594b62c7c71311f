// vexilune's page, the sound: the AudioContext and the output the program
// feeds (an AudioWorklet, or a ScriptProcessor where worklets are missing).
'use strict';

(function (page) {
  // The player mixes at 4000 to 49170 Hz.
  const kMaxRateHz = 49170;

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

    // In a key handler: browsers start audio only from a user gesture. The
    // context is made at the gesture that starts the show (page.js says
    // when that is), not at the setup's keys: until then nothing plays, and
    // a context would only keep the browser's audio threads busy.
    gesture(opening = false) {
      if (!this.available()) return;
      if (this.context === null && !opening && !(page.soundMayStart && page.soundMayStart())) return;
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
      this.gesture(true);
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

  page.audio = audio;
})((window.VexilunePage = window.VexilunePage || {}));

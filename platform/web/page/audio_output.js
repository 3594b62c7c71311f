// vexilune's audio output: blocks of interleaved stereo floats played in
// order, silence where they run dry. The page loads this file twice: as the
// AudioWorklet's module, where it registers the processor, and as a plain
// script, where the ScriptProcessor fallback uses the same queue.
'use strict';

class VexiluneSampleQueue {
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

if (typeof registerProcessor === 'function') {
  class VexiluneOutput extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new VexiluneSampleQueue();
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
} else {
  globalThis.VexiluneSampleQueue = VexiluneSampleQueue;
}

// The page's sound output for the web backend of the platform layer: one AudioContext at 44100 Hz and
// a ring that plays the stream's looping buffer of 16-bit stereo frames and reports its play cursor.
// The ring runs in an AudioWorklet, fed with the written bytes by postMessage; where the worklet cannot
// be had (it needs a secure context: https, or http from localhost) it runs on the page behind a
// ScriptProcessorNode. Every block handed over is also kept, for the page's test interface.
'use strict';

(function () {
  // The ring: a looping buffer, a cursor in frames, playing or not. Shared as source text with the
  // worklet, so it must stand on its own.
  function makeRing() {
    return {
      samples: new Int16Array(0),
      frames: 0,
      frame: 0,
      playing: false,
      generation: 0,
      handle(m) {
        if (m.type === 'create') {
          this.samples = new Int16Array(m.bytes >> 1);
          this.frames = m.bytes >> 2;
          this.frame = 0;
          this.playing = false;
          this.generation = m.generation;
        } else if (m.type === 'write') {
          this.samples.set(m.data, m.offset >> 1);
        } else if (m.type === 'play') {
          this.playing = this.frames > 0;
        } else if (m.type === 'stop') {
          this.playing = false;
        } else if (m.type === 'position') {
          this.frame = this.frames > 0 ? (m.offset >> 2) % this.frames : 0;
        }
      },
      render(left, right) {
        for (let i = 0; i < left.length; i++) {
          if (!this.playing) {
            left[i] = 0;
            right[i] = 0;
            continue;
          }
          const at = this.frame * 2;
          left[i] = this.samples[at] / 32768;
          right[i] = this.samples[at + 1] / 32768;
          if (++this.frame === this.frames) this.frame = 0;
        }
      },
    };
  }

  const workletSource = `'use strict';
const makeRing = ${makeRing.toString()};
class ZelvoRingProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = makeRing();
    this.quanta = 0;
    this.port.onmessage = (e) => this.ring.handle(e.data);
  }
  process(inputs, outputs) {
    const out = outputs[0];
    this.ring.render(out[0], out[1] || out[0]);
    // The cursor in bytes, tagged with its buffer, every 8th quantum: each message wakes the page.
    if ((++this.quanta & 7) === 0) this.port.postMessage([this.ring.generation, this.ring.frame * 4]);
    return true;
  }
}
registerProcessor('zelvo-ring', ZelvoRingProcessor);
`;

  const audio = {
    context: null,
    kind: '',          // 'AudioWorklet' or 'ScriptProcessorNode'
    reason: '',        // why the worklet was not used
    send: null,
    cursor: 0,
    generation: 0,
    captured: [],
    capturedLength: 0,

    // Makes the context (once) and resumes it; resolves to true when it runs. Call from a click or key.
    // latency: 'playback' for larger blocks, fewer wake-ups.
    async start(latency = 'interactive') {
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
          this.reason = 'this browser has no Web Audio';
          return false;
        }
        this.context = new Context({sampleRate: 44100, latencyHint: latency});
        await this.connect();
      }
      if (this.context.state !== 'running') await this.context.resume();
      return this.running();
    },

    async connect() {
      const context = this.context;
      try {
        if (!context.audioWorklet) throw new Error('AudioWorklet needs a secure context (https, or http from localhost)');
        const url = URL.createObjectURL(new Blob([workletSource], {type: 'application/javascript'}));
        await context.audioWorklet.addModule(url);
        const node = new AudioWorkletNode(context, 'zelvo-ring', {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
        node.port.onmessage = (e) => {
          if (e.data[0] === this.generation) this.cursor = e.data[1];
        };
        node.connect(context.destination);
        this.send = (m) => node.port.postMessage(m);
        this.kind = 'AudioWorklet';
      } catch (error) {
        this.reason = String((error && error.message) || error);
        const ring = makeRing();
        const node = context.createScriptProcessor(1024, 0, 2);
        node.onaudioprocess = (e) => {
          ring.render(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
          if (ring.generation === this.generation) this.cursor = ring.frame * 4;
        };
        node.connect(context.destination);
        this.send = (m) => ring.handle(m);
        this.kind = 'ScriptProcessorNode';
      }
    },

    running() {
      return !!this.context && this.context.state === 'running' && !!this.send;
    },

    // The looping sound's side: a new looping buffer of bytes, silent and stopped.
    create(bytes) {
      if (!this.send) return false;
      this.generation++;
      this.cursor = 0;
      this.send({type: 'create', bytes, generation: this.generation});
      return true;
    },
    close() {
      if (this.send) this.send({type: 'stop'});
      this.generation++;
    },
    play() { this.send({type: 'play'}); },
    stop() { this.send({type: 'stop'}); },
    setPosition(offset) {
      this.cursor = offset;
      this.send({type: 'position', offset});
    },
    position() { return this.cursor; },
    write(offset, samples) {
      this.captured.push(samples);
      this.capturedLength += samples.length;
      this.send({type: 'write', offset, data: samples});
    },

    // Every sample handed to Web Audio so far, interleaved left and right.
    capturedPcm() {
      const all = new Int16Array(this.capturedLength);
      let at = 0;
      for (const block of this.captured) {
        all.set(block, at);
        at += block.length;
      }
      return all;
    },
    clearCaptured() {
      this.captured = [];
      this.capturedLength = 0;
    },
  };

  window.zelvoAudio = audio;
})();

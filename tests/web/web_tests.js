// Drives the intro page and the player page in headless Chromium (and the studio page, through
// studio_tests.js) and checks them against the desktop
// tools: the picture's structure against zelvo-frames, every sample handed to Web Audio against
// fcplay --render (with --start and --mute for the player's seek and mute), the player's facts against
// fcplay --info and its refusals against the loader's own messages, also while hostile files are dropped
// on it as it plays.
// The player's position bar, links, options and playlist are held to fcplay --render with the same
// options, and both pages to axe-core's accessibility rules.
// Usage: node web_tests.js BASE_URL WORK_DIR WEB_DIR BIN_DIR [ONLY] (WORK_DIR holds the reference files that
// run-web-tests.sh made, WEB_DIR the served pages, BIN_DIR the release build's tools; ONLY, a word that
// the names of the groups of checks to run contain). Prints "ok"/"not ok" per check and ends with "web: N passed, M failed".
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [baseUrl, work, webDir, bin, only] = process.argv.slice(2);
const kRate = 44100;
const kBlockSamples = 2 * 8820;   // one half of the stream's loop, stereo samples
let passed = 0;
let failed = 0;

function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok - ${name}`);
  } else {
    failed++;
    console.log(`not ok - ${name}${detail ? ': ' + detail : ''}`);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function readInt16(file) {
  const bytes = fs.readFileSync(file);
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1);
}

// The page's captured samples, carried out as base64.
async function capturedPcm(page) {
  const text = await page.evaluate(() => {
    const pcm = window.zelvoTest.capturedPcm();
    const bytes = new Uint8Array(pcm.buffer, pcm.byteOffset, pcm.byteLength);
    let out = '';
    for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(out);
  });
  const bytes = Buffer.from(text, 'base64');
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1);
}

function firstNonZero(samples) {
  for (let i = 0; i < samples.length; i++) if (samples[i] !== 0) return i;
  return -1;
}

function firstDifference(a, b, count) {
  for (let i = 0; i < count; i++) if (a[i] !== b[i]) return i;
  return -1;
}

async function waitFor(what, ms, step = 50) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await what();
    if (value || Date.now() > end) return value;
    await sleep(step);
  }
}

// RGB565 as the page widens it: five and six bits with their top bits repeated.
function rgbOf565(c) {
  const r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

function readScreen(file) {
  const pixels = readInt16(file);
  const rgb = new Int32Array(800 * 600);
  for (let i = 0; i < rgb.length; i++) rgb[i] = rgbOf565(pixels[i] & 0xffff);
  return rgb;
}

function modalColour(rgb, line) {
  const counts = new Map();
  for (let x = 0; x < 800; x++) {
    const c = rgb[line * 800 + x];
    counts.set(c, (counts.get(c) || 0) + 1);
  }
  let best = -1, most = -1;
  for (const [c, n] of counts) if (n > most) { best = c; most = n; }
  return best;
}

// The intro's canvas as shown, WebGL or 2D, read through a 2D canvas of its own.
async function canvasRgb(page) {
  const text = await page.evaluate(() => {
    const copy = document.createElement('canvas');
    copy.width = 800;
    copy.height = 600;
    const context = copy.getContext('2d');
    context.drawImage(document.getElementById('screen'), 0, 0);
    const data = context.getImageData(0, 0, 800, 600).data;
    let out = '';
    for (let i = 0; i < data.length; i += 0x8000) out += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(out);
  });
  const rgba = Buffer.from(text, 'base64');
  const rgb = new Int32Array(800 * 600);
  for (let i = 0; i < rgb.length; i++) rgb[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  return rgb;
}

// What the picture must show, from the desktop renderer's first frame and the colours of its first
// three seconds: black outside lines 64-535, each picture line's main colour (the bands), and the
// colours of the sprite and the text.
function pictureExpectations() {
  const first = readScreen(path.join(work, 'frames', 'screen-00001.raw'));
  const modal = [];
  for (let line = 64; line < 536; line++) modal.push(modalColour(first, line));
  const all = new Set();
  const framesDir = path.join(work, 'frames');
  for (const name of fs.readdirSync(framesDir)) {
    if (!name.startsWith('screen-')) continue;
    for (const c of readScreen(path.join(framesDir, name))) all.add(c);
  }
  const counts = new Map();
  for (let i = 64 * 800; i < 536 * 800; i++) counts.set(first[i], (counts.get(first[i]) || 0) + 1);
  const bands = new Set(modal);
  const figures = [...counts].filter(([c, n]) => n >= 200 && !bands.has(c)).map(([c]) => c);
  return {modal, all, figures};
}

function pictureFaults(rgb, expected) {
  const faults = [];
  for (const line of [...Array(64).keys(), ...Array.from({length: 64}, (_, i) => 536 + i)]) {
    for (let x = 0; x < 800; x++) {
      if (rgb[line * 800 + x] !== 0) {
        faults.push(`line ${line} is not black`);
        break;
      }
    }
  }
  let bandLines = 0;
  for (let line = 64; line < 536; line++) if (modalColour(rgb, line) === expected.modal[line - 64]) bandLines++;
  if (bandLines < 0.9 * 472) faults.push(`only ${bandLines} of 472 lines show their band colour`);
  const seen = new Set();
  let foreign = 0;
  for (let i = 64 * 800; i < 536 * 800; i++) {
    seen.add(rgb[i]);
    if (!expected.all.has(rgb[i])) foreign++;
  }
  if (foreign > 0) faults.push(`${foreign} pixels in colours the intro never shows`);
  const shown = expected.figures.filter((c) => seen.has(c)).length;
  if (shown < 0.8 * expected.figures.length) faults.push(`${shown} of ${expected.figures.length} sprite and text colours shown`);
  return faults;
}

// Every pixel of the canvas against the back buffer it was put from (with WebGL, where the GPU blits,
// the CPU blit of the frame it drew), widened as rgbOf565 does; read in one task, so no frame comes
// between. Returns the screen's kind and the differences found.
async function canvasAgainstBackBuffer(page) {
  return page.evaluate(() => {
    const copy = document.createElement('canvas');
    copy.width = 800;
    copy.height = 600;
    const context = copy.getContext('2d');
    context.drawImage(document.getElementById('screen'), 0, 0);
    const shown = context.getImageData(0, 0, 800, 600).data;
    const back = Module.zelvoBack();
    let differing = 0, first = '', colours = new Set();
    for (let i = 0; i < back.length; i++) {
      const c = back[i], r = c >> 11, g = (c >> 5) & 63, b = c & 31;
      const want = [(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)];
      colours.add(c);
      if (shown[4 * i] !== want[0] || shown[4 * i + 1] !== want[1] || shown[4 * i + 2] !== want[2]) {
        if (differing++ === 0) first = `pixel ${i % 800},${Math.floor(i / 800)}: ${shown.slice(4 * i, 4 * i + 3)} for ${want} (${c})`;
      }
    }
    return {kind: window.zelvoTest.screenKind(), differing, first, colours: colours.size};
  });
}

// The picture put on the canvas exactly, pixel for pixel, by each way the page has: the GPU's blit with
// WebGL and, where a page gets no WebGL, gets it drawn in software (as in these tests' browser, without a
// GPU) or loses it, the CPU's rows on the 2D context. A GPU is made up by the renderer's name.
async function testScreenPaths(browser) {
  const cases = [
    {name: 'WebGL blitting on the GPU', kind: 'webgl', gpu: true},
    {name: '2D canvas where WebGL is drawn in software', kind: '2d', software: true},
    {name: '2D fallback without WebGL', kind: '2d', refuse: 'webgl'},
    {name: '2D fallback with WebGL failing to link', kind: '2d', refuse: 'link', gpu: true},
    {name: '2D canvas once the WebGL context is lost', kind: '2d', gpu: true, lose: true},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
    await page.evaluateOnNewDocument((refuse, gpu) => {
      if (refuse === 'webgl') {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, options) {
          return /webgl/.test(kind) ? null : get.call(this, kind, options);
        };
      } else if (refuse === 'link') {
        WebGLRenderingContext.prototype.getProgramParameter = () => false;
      }
      if (gpu) {
        const get = WebGLRenderingContext.prototype.getParameter;
        // UNMASKED_RENDERER_WEBGL of WEBGL_debug_renderer_info.
        WebGLRenderingContext.prototype.getParameter = function (name) {
          return name === 0x9246 ? 'ANGLE (Zelvo test GPU)' : get.call(this, name);
        };
      }
    }, c.refuse || '', !!c.gpu);
    await page.setViewport({width: 1000, height: 700});
    await page.goto(`${baseUrl}/index.html`);
    await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
    await page.click('#overlay');
    await waitFor(() => page.evaluate(() => window.zelvoTest.framesShown() >= 20), 5000);
    if (c.lose) {
      const shown = await page.evaluate(() => {
        Module.zelvoGl.getExtension('WEBGL_lose_context').loseContext();
        return window.zelvoTest.framesShown();
      });
      await waitFor(() => page.evaluate((n) => window.zelvoTest.framesShown() >= n + 5, shown), 2000);
    }
    const results = [];
    for (let i = 0; i < 3; i++) {
      results.push(await canvasAgainstBackBuffer(page));
      await sleep(150);
    }
    const worst = results.find((r) => r.differing > 0) || results[0];
    const renderer = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : '';
    });
    check(`intro: ${c.name} shows the back buffer exactly`,
          results.every((r) => r.kind === c.kind && r.differing === 0 && r.colours > 8) && (!c.software || /SwiftShader/.test(renderer)),
          `kinds ${results.map((r) => r.kind)}, renderer "${renderer}", ${worst.differing} pixels differ (${worst.first}), ${worst.colours} colours`);
    await page.close();
  }
}

async function newPage(browser, file) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.setViewport({width: 1000, height: 700});
  await page.goto(`${baseUrl}/${file}`);
  await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  return page;
}

// The intro page as the browser loads it: every file it requests from opening to its frames running, at
// most 48 KB, at most 20 KB gzipped (what the wire carries where the server gzips).
async function testSizes(browser) {
  const zlib = require('zlib');
  const page = await browser.newPage();
  const loaded = new Set();
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.origin === new URL(baseUrl).origin) loaded.add(url.pathname.replace(/^\//, ''));
  });
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  await page.click('#overlay');
  await waitFor(() => page.evaluate(() => window.zelvoTest.framesShown() > 10), 5000);
  await page.close();
  let raw = 0, packed = 0;
  const names = [...loaded].sort();
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, {level: 9}).length;
  }
  console.log(`# the intro page: ${raw} bytes, ${packed} gzipped (${names.join(', ')})`);
  check('intro page as loaded (its HTML, scripts and wasm) within 48 KB, 20 KB gzipped',
        names.includes('index.html') && names.some((n) => n.startsWith('index.wasm')) && raw <= 48 * 1024 && packed <= 20 * 1024,
        `${raw} / ${packed}: ${names.join(', ')}`);
}

async function testIntro(browser) {
  const expected = pictureExpectations();
  const page = await newPage(browser, 'index.html');
  check('intro: waits for a click with "click to start"', await page.evaluate(() =>
    window.zelvoTest.state() === 'waiting' && document.getElementById('prompt').textContent === 'click to start' &&
    getComputedStyle(document.getElementById('overlay')).display !== 'none'));
  await page.click('#overlay');
  const clicked = Date.now();

  let faults = ['no frame shown'];
  while (Date.now() - clicked < 2000) {
    if ((await page.evaluate(() => window.zelvoTest.framesShown())) > 0) {
      faults = pictureFaults(await canvasRgb(page), expected);
      if (faults.length === 0) break;
    }
    await sleep(100);
  }
  check('intro: within 2 s the canvas shows black borders, the bands, sprite and text colours', faults.length === 0, faults.join('; '));
  check('intro: the sound plays through an AudioWorklet', (await page.evaluate(() => window.zelvoTest.audioKind())) === 'AudioWorklet');

  // 10 s from the first non-zero sample, after the 400 ms of silence the stream begins with.
  const wanted = Math.ceil(10.5 * kRate) * 2;
  await waitFor(async () => (await page.evaluate(() => window.zelvoAudio.capturedLength)) >= wanted + 0.6 * kRate * 2, 20000, 250);
  const pcm = await capturedPcm(page);
  const reference = readInt16(path.join(work, 'intro.raw'));
  const from = firstNonZero(pcm);
  const refFrom = firstNonZero(reference);
  const count = Math.min(pcm.length - from, reference.length - refFrom);
  const diff = from < 0 ? -2 : firstDifference(pcm.subarray(from), reference.subarray(refFrom), count);
  check('intro: from its first non-zero sample the sound equals fcplay --render over at least 10 s',
        from >= 0 && count >= 10 * kRate * 2 && diff === -1, `first sound at ${from} (fcplay ${refFrom}), ${count} samples compared, first difference ${diff}`);
  check('intro: the first 400 ms handed to Web Audio are the silence of the prefill', from === refFrom && from >= 0.4 * kRate * 2,
        `first sound at sample ${from}, fcplay --intro-start at ${refFrom}`);
  const cursors = [];
  for (let i = 0; i < 3; i++) {
    cursors.push(await page.evaluate(() => window.zelvoAudio.position()));
    await sleep(120);
  }
  check('intro: the ring reports a moving play cursor', new Set(cursors).size === 3, cursors.join(', '));

  // Without the focus the picture stands still while frames go on being shown (the browser's focus is
  // faked: a headless page cannot lose it); a hidden page shows no frames. The music plays on in both.
  const same = (a, b) => a.length === b.length && a.every((c, i) => c === b[i]);
  await page.evaluate(() => {
    document.hasFocus = () => false;
    window.dispatchEvent(new Event('blur'));
  });
  await sleep(300);
  const blurred = [await canvasRgb(page), await page.evaluate(() => [window.zelvoTest.framesShown(), window.zelvoAudio.capturedLength])];
  await sleep(700);
  const stillBlurred = [await canvasRgb(page), await page.evaluate(() => [window.zelvoTest.framesShown(), window.zelvoAudio.capturedLength])];
  await page.evaluate(() => {
    document.hasFocus = () => true;
    window.dispatchEvent(new Event('focus'));
  });
  // The sprite switches every 300 ms: within a second the picture differs from the frozen one.
  let movesAgain = false;
  for (let i = 0; i < 10 && !movesAgain; i++) {
    await sleep(100);
    movesAgain = !same(await canvasRgb(page), stillBlurred[0]);
  }
  await page.evaluate(() => delete document.hasFocus);
  check('intro: without the focus the picture stands still and the music plays on; with it the picture moves again',
        same(blurred[0], stillBlurred[0]) && stillBlurred[1][0] > blurred[1][0] && stillBlurred[1][1] > blurred[1][1] && movesAgain,
        `still ${same(blurred[0], stillBlurred[0])}, moving again ${movesAgain}, frames ${blurred[1][0]} -> ${stillBlurred[1][0]}, samples ${blurred[1][1]} -> ${stillBlurred[1][1]}`);
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(300);
  const hidden = await page.evaluate(() => [document.hidden, window.zelvoTest.framesShown(), window.zelvoAudio.capturedLength]);
  await sleep(1000);
  const stillHidden = await page.evaluate(() => [window.zelvoTest.framesShown(), window.zelvoAudio.capturedLength]);
  await other.close();
  await page.bringToFront();
  check('intro: a hidden page shows no frames and the music plays on', hidden[0] && stillHidden[0] === hidden[1] && stillHidden[1] > hidden[2],
        `hidden ${hidden[0]}, frames ${hidden[1]} -> ${stillHidden[0]}, samples ${hidden[2]} -> ${stillHidden[1]}`);

  const [frames, timing] = await page.evaluate(() => [window.zelvoTest.framesShown(), window.zelvoTest.frameTiming()]);
  console.log(`# ${frames} frames shown through ${await page.evaluate(() => window.zelvoTest.screenKind())}; a frame takes ${timing.presentMs.toFixed(3)} ms (compose, blit, colour conversion, put to the canvas), ` +
              `${timing.ratio.toFixed(1)} times a plain copy of the picture's screen lines (${(timing.copyMs * 1000).toFixed(1)} us)`);
  check('intro: the frame timing counts the presented frames and times the plain copies among them',
        timing.frames > 30 && timing.frames <= frames && timing.presentMs > 0 && timing.copyMs > 0,
        `${timing.frames} frames timed of ${frames} shown, ${timing.presentMs} ms, copy ${timing.copyMs} ms`);

  await page.keyboard.press('Escape');
  const ended = await waitFor(() => page.evaluate(() => window.zelvoTest.state() === 'ended'), 1000);
  const afterEsc = await page.evaluate(() => window.zelvoAudio.capturedLength);
  await sleep(600);
  const later = await page.evaluate(() => window.zelvoAudio.capturedLength);
  const black = (await canvasRgb(page)).every((c) => c === 0);
  const offered = await page.evaluate(() => getComputedStyle(document.getElementById('overlay')).display !== 'none' &&
    /start again/.test(document.getElementById('prompt').textContent));
  check('intro: Esc ends it - black picture, the music stops, a new start is offered', ended && afterEsc === later && black && offered,
        `ended ${ended}, samples ${afterEsc} then ${later}, black ${black}, offered ${offered}`);

  await page.click('#overlay');
  const again = await waitFor(() => page.evaluate(() => window.zelvoTest.state() === 'running'), 1000);
  const shownBefore = await page.evaluate(() => window.zelvoTest.framesShown());
  await sleep(1200);
  const shownAfter = await page.evaluate(() => window.zelvoTest.framesShown());
  const grown = (await page.evaluate(() => window.zelvoAudio.capturedLength)) > later;
  // The second run hears the page as the first did: Esc ends it again.
  await page.keyboard.press('Escape');
  const endedAgain = await waitFor(() => page.evaluate(() => window.zelvoTest.state() === 'ended'), 1000);
  check('intro: a click starts it again, with pictures and sound, and Esc ends it again', again && shownAfter > shownBefore && grown && endedAgain,
        `running ${again}, frames ${shownBefore} -> ${shownAfter}, sound grew ${grown}, ended again ${endedAgain}`);
  await page.close();
}

// Where the browser gives no AudioWorklet, the same ring plays behind a ScriptProcessorNode.
async function testFallback(browser) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined});
  });
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  await page.click('#overlay');
  await waitFor(async () => (await page.evaluate(() => window.zelvoAudio.capturedLength)) >= 3 * kRate * 2, 10000, 200);
  const first = await page.evaluate(() => window.zelvoAudio.position());
  await sleep(150);
  const second = await page.evaluate(() => window.zelvoAudio.position());
  const pcm = await capturedPcm(page);
  const reference = readInt16(path.join(work, 'intro.raw'));
  const count = Math.min(pcm.length, reference.length);
  const diff = firstDifference(pcm, reference, count);
  const kind = await page.evaluate(() => window.zelvoTest.audioKind());
  check('intro: without an AudioWorklet a ScriptProcessorNode plays the same sound', kind === 'ScriptProcessorNode' &&
        count >= 3 * kRate * 2 && diff === -1 && first !== second, `${kind}, ${count} samples, first difference ${diff}, cursor ${first} -> ${second}`);
  await page.close();
}

// A page without its canvas cannot show the intro: the display's message, no frame and no sound.
async function testNoCanvas(browser) {
  const page = await newPage(browser, 'index.html');
  await page.evaluate(() => document.getElementById('screen').remove());
  await page.click('#overlay');
  const ended = await waitFor(() => page.evaluate(() => window.zelvoTest.state() === 'ended'), 2000);
  await sleep(300);
  const [message, frames, samples] = await page.evaluate(() =>
    [document.getElementById('message').textContent, window.zelvoTest.framesShown(), window.zelvoAudio.capturedLength]);
  check('intro: without a canvas the page shows "Couldn\'t set display mode" and runs neither picture nor sound',
        ended && message === 'Zelvo!: Couldn\'t set display mode' && frames === 0 && samples === 0,
        `ended ${ended}, message "${message}", frames ${frames}, samples ${samples}`);
  await page.close();
}

// Checks every block the player handed to Web Audio against fcplay's render of the song at the frame it
// came from: the plain render with no voice muted, the render with --mute 1, --mute 2 or --mute 1,2 while
// those voices were muted (with both, the right side, where they sound, must also be silent).
function blockFaults(pcm, blocks, references) {
  const faults = [];
  let checked = 0, muted = 0;
  for (let k = 0; k < blocks.length && (k + 1) * kBlockSamples <= pcm.length; k++) {
    const {frame, muteMask} = blocks[k];
    const reference = references[muteMask];
    if (!reference) {
      faults.push(`block ${k} has muted voices ${muteMask}, which the test never asks for`);
      break;
    }
    const got = pcm.subarray(k * kBlockSamples, (k + 1) * kBlockSamples);
    const want = reference.subarray(2 * frame, 2 * frame + kBlockSamples);
    if (want.length < kBlockSamples) {
      faults.push(`block ${k} at frame ${frame} lies past the reference`);
      break;
    }
    const diff = firstDifference(got, want, kBlockSamples);
    if (diff !== -1) faults.push(`block ${k} (frame ${frame}, muted ${muteMask}) differs at sample ${diff}: ${got[diff]} for ${want[diff]}`);
    if (muteMask === 6 && got.some((v, i) => (i & 1) === 1 && v !== 0)) faults.push(`block ${k}: the right side sounds with voices 1 and 2 muted`);
    checked++;
    if (muteMask === 6) muted++;
    if (faults.length > 3) break;
  }
  return {faults, checked, muted};
}

async function audioLength(page) { return page.evaluate(() => window.zelvoAudio.capturedLength); }

async function testPlayer(browser) {
  const page = await newPage(browser, 'player.html');
  const module = path.join(work, 'song.fc14');
  const input = await page.$('#file');
  await input.uploadFile(module);
  await waitFor(() => page.evaluate(() => !document.getElementById('play').disabled), 3000);
  const facts = await page.evaluate(() => window.zelvoTest.facts());
  const info = fs.readFileSync(path.join(work, 'info.txt'), 'utf8');
  const withoutName = (text) => text.trim().split('\n').slice(1).join('\n');
  const size = fs.statSync(module).size;
  check('player: the module\'s facts are those of fcplay --info', withoutName(facts) === withoutName(info) &&
        facts.startsWith(`module: song.fc14 (${size} bytes)`), `page:\n${facts}\nfcplay:\n${info}`);

  await page.click('#play');
  await waitFor(async () => (await audioLength(page)) >= 10.5 * kRate * 2, 20000, 250);
  const reference = readInt16(path.join(work, 'song.raw'));
  let pcm = await capturedPcm(page);
  const count = Math.min(pcm.length, reference.length);
  const diff = firstDifference(pcm, reference, count);
  check('player: a module from the file input sounds as fcplay --render of it', count >= 10 * kRate * 2 && diff === -1,
        `${count} samples compared, first difference at ${diff}`);
  const levels = await page.evaluate(() => [0, 1, 2, 3].map((v) => parseFloat(document.getElementById('level' + v).style.width)));
  check('player: the level meters move', levels.some((l) => l > 0), levels.join(', '));

  // Next step: the sound goes on from the start of the following sequence step.
  const before = await page.evaluate(() => window.zelvoTest.position());
  const blocksBeforeSeek = (await page.evaluate(() => window.zelvoTest.blocks())).length;
  await page.click('#next');
  const after = await page.evaluate(() => window.zelvoTest.position());
  await sleep(1500);

  // Voices 1 and 2 (the right side) muted.
  await page.click('#mute1');
  await page.click('#mute2');
  const lengthAtMute = await audioLength(page);
  await waitFor(async () => (await audioLength(page)) >= lengthAtMute + 4 * kBlockSamples, 5000, 100);
  await page.click('#mute1');
  await page.click('#mute2');

  // Pause: the sound stops; play goes on from where it was heard.
  await page.click('#play');
  const paused = !(await page.evaluate(() => window.zelvoTest.playing()));
  const atPause = await audioLength(page);
  await sleep(500);
  const stillAtPause = await audioLength(page);
  const blocksAtPause = (await page.evaluate(() => window.zelvoTest.blocks())).length;
  await page.click('#play');
  await waitFor(async () => (await audioLength(page)) >= stillAtPause + 3 * kBlockSamples, 5000, 100);
  await page.click('#play');

  pcm = await capturedPcm(page);
  const blocks = await page.evaluate(() => window.zelvoTest.blocks());
  // The two boxes are clicked one after the other: a block may come between them with one voice muted.
  const references = {0: reference, 2: readInt16(path.join(work, 'song-mute1.raw')), 4: readInt16(path.join(work, 'song-mute2.raw')),
                      6: readInt16(path.join(work, 'song-mute12.raw'))};
  const {faults, checked, muted} = blockFaults(pcm, blocks, references);
  check('player: every block handed to Web Audio, through the seek, the mutes and the pause, equals fcplay --render (with --mute as muted) at its frame',
        faults.length === 0 && muted >= 2 && checked === Math.floor(pcm.length / kBlockSamples),
        `${checked} blocks checked, ${muted} muted; ${faults.join('; ')}`);

  // Play goes on from the frame that was being heard: one within the two halves in the loop at the pause.
  const resumed = blocks[blocksAtPause];
  const heardSpan = [blocks[blocksAtPause - 2].frame, blocks[blocksAtPause - 1].frame + 8820];
  check('player: pause stops the sound, play goes on from where it was heard', paused && atPause === stillAtPause &&
        resumed.frame >= heardSpan[0] && resumed.frame < heardSpan[1],
        `paused ${paused}, samples ${atPause} -> ${stillAtPause}, resumed at frame ${resumed.frame} of ${heardSpan.join('..')}`);

  // The seek landed where fcplay --start begins: its first blocks are those of fcplay --start STEP.
  const seek = blocks.findIndex((b, k) => k >= blocksBeforeSeek && k > 0 && b.frame !== blocks[k - 1].frame + 8820);
  const startRender = path.join(work, `start-${after.step}.raw`);
  execFileSync(path.join(bin, 'fcplay'), ['--render', startRender, '--seconds', '2', '--start', String(after.step), path.join(work, 'song.fc14')]);
  const fromStart = readInt16(startRender);
  const seekCount = 2 * kBlockSamples;
  const seekDiff = seek < 0 ? -2 : firstDifference(pcm.subarray(seek * kBlockSamples), fromStart, seekCount);
  // The step shown before the click is the one rendered last, at most one ahead of the one heard.
  check(`player: after "next step" the sound is fcplay --start ${after.step} (step ${before.step} was shown)`,
        (after.step === before.step || after.step === before.step + 1) && seek > 0 && blocks[seek].muteMask === 0 &&
        blocks[seek + 1].frame === blocks[seek].frame + 8820 && seekDiff === -1,
        `seek at block ${seek} (frame ${seek >= 0 ? blocks[seek].frame : '-'}), first difference ${seekDiff}`);

  // One pass as a WAV file, byte for byte fcplay's.
  const wavHash = await page.evaluate(async () => {
    const bytes = new Uint8Array(window.zelvoTest.renderWav());
    const digest = await crypto.subtle.digest('SHA-256', bytes);
    return Array.from(new Uint8Array(digest)).map((b) => b.toString(16).padStart(2, '0')).join('');
  });
  const want = crypto.createHash('sha256').update(fs.readFileSync(path.join(work, 'song.wav'))).digest('hex');
  check('player: "download WAV" makes fcplay --render\'s WAV file', wavHash === want, `${wavHash} for ${want}`);

  // Files that are refused: the loader's reason, an empty file, a large one; the page keeps working.
  const cases = [
    ['broken.fc14', `rejected: ${fs.readFileSync(path.join(work, 'broken.reason'), 'utf8').trim()}`],
    ['empty.fc14', 'the file is empty'],
    ['large.fc14', 'the file is too large for an FC14 module (2097152 bytes, at most 1048576)'],
  ];
  for (const [name, message] of cases) {
    await input.uploadFile(path.join(work, name));
    const shown = await waitFor(async () => {
      const text = await page.evaluate(() => window.zelvoTest.message());
      return text === message ? text : '';
    }, 3000);
    check(`player: ${name} is refused with "${message}"`, shown === message, await page.evaluate(() => window.zelvoTest.message()));
  }
  await input.uploadFile(module);
  const reloaded = await waitFor(() => page.evaluate(() => window.zelvoTest.message() === '' && window.zelvoTest.facts() !== ''), 3000);
  check('player: after refused files a good module loads again', reloaded);
  await page.close();
}

// In the page: window.dropFile(file, target) lets a file go over `target` (the drop box unless given) as
// the browser does with a file dragged from the desktop, and resolves, once the page has dealt with it,
// to whether the page took the drop, whether the file loaded, what the page shows and whether the sound
// plays, and the wait for the next animation frame (null when none came in 3 s).
function installDropper() {
  const nextFrame = () => new Promise((resolve) => {
    const asked = performance.now();
    const timer = setTimeout(() => resolve(null), 3000);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve(performance.now() - asked);
    });
  });
  window.dropFile = async (file, target = document.getElementById('drop')) => {
    const data = new DataTransfer();
    data.items.add(file);
    const taken = !target.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    const loaded = await window.zelvoTest.lastLoad();
    const frameWait = await nextFrame();
    return {taken, loaded, message: window.zelvoTest.message(), facts: window.zelvoTest.facts(), playing: window.zelvoTest.playing(), frameWait};
  };
  window.fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

const oneLine = (text) => text !== '' && !/[\r\n]/.test(text);

// fcplay's verdict on a file: null when it plays it, else the loader's reason.
function fcplayReason(file) {
  try {
    execFileSync(path.join(bin, 'fcplay'), ['--info', file], {stdio: ['ignore', 'ignore', 'pipe']});
    return null;
  } catch (error) {
    const found = /^fcplay: .*: rejected: (.*)$/m.exec(String(error.stderr));
    return found ? found[1] : `no reason in "${String(error.stderr).trim()}"`;
  }
}

// Hostile files dropped on the player page while a module plays, one after another: each is refused with
// its one-line reason, or (a cut module that still holds all that the loader reads) loads and plays; the
// sound goes on through the refusals, the page keeps drawing, pause still works, and the next good module
// sounds as fcplay --render of it.
async function testHostileDrops(browser) {
  const page = await newPage(browser, 'player.html');
  const song = fs.readFileSync(path.join(work, 'song.fc14'));
  const png = fs.readFileSync(path.join(work, 'icon.png'));
  await page.evaluate(installDropper);
  await page.evaluate((songText, pngText) => {
    window.hostile = {song: window.fromBase64(songText), png: window.fromBase64(pngText)};
  }, song.toString('base64'), png.toString('base64'));

  // A file chosen on the disk and gone from it before it is read: a hidden input of the test's own
  // takes it, so that the page sees it only when it is dropped.
  const gone = path.join(work, 'gone.fc14');
  fs.copyFileSync(path.join(work, 'song.fc14'), gone);
  const picker = await page.evaluateHandle(() => {
    const input = Object.assign(document.createElement('input'), {type: 'file', hidden: true});
    document.body.append(input);
    return input;
  });
  await picker.uploadFile(gone);
  fs.rmSync(gone);

  const first = await page.evaluate(() => window.dropFile(new File([window.hostile.song], 'song.fc14')));
  check('player under dropped files: a module dropped on the box loads', first.taken && first.loaded &&
        first.facts.startsWith(`module: song.fc14 (${song.length} bytes)`), JSON.stringify(first));
  await page.click('#play');
  await waitFor(async () => (await audioLength(page)) >= 4 * kBlockSamples, 5000, 100);
  const atStart = await page.evaluate(() => [window.zelvoAudio.capturedLength, window.zelvoTest.blocks().length, window.zelvoTest.framesShown()]);

  // Files the page refuses itself, or whose bytes the loader refuses; the module that plays stays.
  const kHuge = 100 << 20;
  const refusals = [
    {what: 'an empty file', make: 'empty', message: 'the file is empty'},
    {what: 'a 100 MB file', make: 'huge', message: `the file is too large for an FC14 module (${kHuge} bytes, at most 1048576)`},
    {what: 'a PNG image', make: 'png', message: 'rejected: not an FC14 module: the magic is not "FC14"'},
    {what: 'a PNG image dropped beside the box', make: 'png', on: 'facts', message: 'rejected: not an FC14 module: the magic is not "FC14"'},
    {what: 'a file gone from the disk', make: 'gone', message: /^the file could not be read \(\w+\)$/},
  ];
  const refused = await page.evaluate(async (cases, hugeBytes) => {
    // The 100 MB file is made here, and every way of reading it is watched.
    let hugeRead = false;
    const chunk = new Uint8Array(1 << 20);
    for (let at = 0; at < chunk.length; at += 65536) crypto.getRandomValues(chunk.subarray(at, at + 65536));
    const huge = new File(Array(hugeBytes >> 20).fill(chunk), 'huge.fc14');
    for (const method of ['arrayBuffer', 'text', 'stream', 'slice']) {
      huge[method] = (...args) => {
        hugeRead = true;
        return Blob.prototype[method].apply(huge, args);
      };
    }
    for (const method of ['readAsArrayBuffer', 'readAsBinaryString', 'readAsDataURL', 'readAsText']) {
      const read = FileReader.prototype[method];
      FileReader.prototype[method] = function (blob, ...rest) {
        if (blob === huge) hugeRead = true;
        return read.call(this, blob, ...rest);
      };
    }
    const makers = {
      empty: () => new File([], 'empty.fc14'),
      huge: () => huge,
      png: () => new File([window.hostile.png], 'icon.png', {type: 'image/png'}),
      gone: () => document.querySelector('input[type=file][hidden]').files[0],
    };
    const results = [];
    for (const c of cases) results.push(await window.dropFile(makers[c.make](), c.on ? document.getElementById(c.on) : undefined));
    return {results, hugeRead, wasmBytes: wasmMemory.buffer.byteLength};
  }, refusals.map(({make, on}) => ({make, on})), kHuge);
  refusals.forEach((c, i) => {
    const r = refused.results[i];
    const said = c.message instanceof RegExp ? c.message.test(r.message) : r.message === c.message;
    check(`player under dropped files: ${c.what} is refused with "${c.message instanceof RegExp ? c.message.source : c.message}" and the module plays on`,
          r.taken && !r.loaded && said && oneLine(r.message) && r.playing && r.facts.startsWith('module: song.fc14 ') && r.frameWait !== null,
          JSON.stringify(r));
  });
  console.log(`# the 100 MB file: read ${refused.hugeRead}, the page's wasm memory ${refused.wasmBytes} bytes`);
  check('player under dropped files: the 100 MB file is refused without being read', !refused.hugeRead && refused.wasmBytes < kHuge,
        `read ${refused.hugeRead}, wasm memory ${refused.wasmBytes} bytes`);

  // The module cut at every 64-byte step. Behind its data it carries 256 bytes that the loader does not
  // read (as some files do), so that its last cuts still load: those must play.
  const whole = Buffer.concat([song, Buffer.alloc(256, 0x5a)]);
  const cutsDir = path.join(work, 'cuts');
  fs.mkdirSync(cutsDir, {recursive: true});
  const cuts = [];
  for (let length = 64; length <= whole.length; length += 64) {
    const file = path.join(cutsDir, `cut-${length}.fc14`);
    fs.writeFileSync(file, whole.subarray(0, length));
    cuts.push({length, reason: fcplayReason(file)});
  }
  const outcomes = await page.evaluate(async (wholeText, lengths, halfSamples) => {
    const bytes = window.fromBase64(wholeText);
    const results = [];
    for (const length of lengths) {
      const r = await window.dropFile(new File([bytes.subarray(0, length)], `cut-${length}.fc14`));
      if (r.loaded) {
        // Loaded: played from its start, as the user would, until two halves more were handed over.
        document.getElementById('play').click();
        const from = window.zelvoAudio.capturedLength;
        const until = performance.now() + 5000;
        while (window.zelvoAudio.capturedLength < from + 2 * halfSamples && performance.now() < until) await new Promise((resolve) => setTimeout(resolve, 50));
        r.played = window.zelvoAudio.capturedLength >= from + 2 * halfSamples && window.zelvoTest.playing();
      }
      results.push(r);
    }
    return results;
  }, whole.toString('base64'), cuts.map((c) => c.length), kBlockSamples);
  const strays = [], disagreements = [];
  let loadedCuts = 0;
  outcomes.forEach((r, i) => {
    const {length, reason} = cuts[i];
    const refusedWell = r.taken && !r.loaded && oneLine(r.message) && r.playing;
    const playsWell = r.taken && r.loaded && r.message === '' && r.facts.startsWith(`module: cut-${length}.fc14 (${length} bytes)`) && r.played;
    if (!refusedWell && !playsWell) strays.push(`${length}: ${JSON.stringify(r)}`);
    if (reason === null ? !r.loaded : r.loaded || r.message !== `rejected: ${reason}`) {
      disagreements.push(`${length}: page "${r.message}"${r.loaded ? ' (loaded)' : ''}, fcplay ${reason === null ? 'plays it' : `"${reason}"`}`);
    }
    if (r.loaded) loadedCuts++;
  });
  const reasons = new Set(cuts.map((c) => c.reason).filter((reason) => reason !== null));
  console.log(`# ${cuts.length} cuts dropped: ${loadedCuts} loaded and played, the others refused for ${reasons.size} different reasons`);
  check(`player under dropped files: each of ${cuts.length} cuts of the module is refused with a one-line reason while the sound plays on, or loads and plays`,
        strays.length === 0 && outcomes.length === cuts.length, strays.slice(0, 4).join('; '));
  check('player under dropped files: the page refuses each cut for the reason fcplay gives, and loads the cuts fcplay plays',
        disagreements.length === 0 && loadedCuts > 0, `${loadedCuts} loaded; ${disagreements.slice(0, 4).join('; ')}`);
  const frameWaits = [...refused.results, ...outcomes].map((r) => r.frameWait);
  const noFrame = frameWaits.filter((w) => w === null).length;
  console.log(`# after a drop the next animation frame came within ${Math.max(...frameWaits.filter((w) => w !== null)).toFixed(1)} ms`);

  // The sound went on through the refusals: the song's frames follow each other from block to block,
  // starting again only where a cut loaded.
  const [atEnd, blocksAtEnd, framesAtEnd] = await page.evaluate(() =>
    [window.zelvoAudio.capturedLength, window.zelvoTest.blocks().length, window.zelvoTest.framesShown()]);
  const blocks = await page.evaluate(() => window.zelvoTest.blocks());
  let restarts = 0, breaks = 0;
  for (let k = atStart[1]; k < blocksAtEnd; k++) {
    if (blocks[k].frame === blocks[k - 1].frame + 8820) continue;
    if (blocks[k].frame === 0) restarts++; else breaks++;
  }
  check('player under dropped files: the sound goes on and the page keeps drawing through the drops, starting again only for a cut that loaded',
        atEnd > atStart[0] && breaks === 0 && restarts === loadedCuts && noFrame === 0 && framesAtEnd > atStart[2],
        `samples ${atStart[0]} -> ${atEnd}, blocks ${atStart[1]} -> ${blocksAtEnd}, ${restarts} restarts for ${loadedCuts} loads, ${breaks} breaks, ` +
        `${noFrame} drops without a frame after them, frames ${atStart[2]} -> ${framesAtEnd}`);

  // Pause and play still work.
  await page.click('#play');
  const paused = !(await page.evaluate(() => window.zelvoTest.playing()));
  const atPause = await audioLength(page);
  await sleep(500);
  const stillAtPause = await audioLength(page);
  await page.click('#play');
  const resumed = await waitFor(async () => (await audioLength(page)) >= stillAtPause + 2 * kBlockSamples, 5000, 100);
  check('player under dropped files: afterwards pause stops the sound and play starts it again', paused && atPause === stillAtPause && resumed,
        `paused ${paused}, samples ${atPause} -> ${stillAtPause}, resumed ${resumed}`);

  // The next good module, dropped while one slow to read is still being read: the last one dropped is
  // the one that loads, and it sounds as fcplay --render of it.
  const next = await page.evaluate(async () => {
    const slow = new File([window.hostile.song], 'overtaken.fc14');
    let slowRead = false;
    slow.arrayBuffer = () => {
      slowRead = true;
      return new Promise((resolve) => setTimeout(resolve, 400)).then(() => Blob.prototype.arrayBuffer.call(slow));
    };
    const overtaken = window.dropFile(slow);
    const r = await window.dropFile(new File([window.hostile.song], 'song.fc14'));
    await overtaken;
    await new Promise((resolve) => setTimeout(resolve, 100));
    return {...r, slowRead, factsLater: window.zelvoTest.facts(), messageLater: window.zelvoTest.message(), blocks: window.zelvoTest.blocks().length};
  });
  check('player under dropped files: of two modules dropped one after the other, the second loads even when the first is slower to read',
        next.slowRead && next.taken && next.loaded && next.message === '' && next.messageLater === '' && next.factsLater.startsWith(`module: song.fc14 (${song.length} bytes)`),
        JSON.stringify(next));
  await page.click('#play');
  await waitFor(async () => (await page.evaluate(() => window.zelvoTest.blocks().length)) >= next.blocks + 12, 10000, 100);
  const pcm = await capturedPcm(page);
  const allBlocks = await page.evaluate(() => window.zelvoTest.blocks());
  const reference = readInt16(path.join(work, 'song.raw'));
  const {faults, checked} = blockFaults(pcm, allBlocks, {0: reference});
  const replayed = allBlocks.slice(next.blocks);
  const fromStart = replayed.length >= 12 && replayed[0].frame === 0 && replayed.every((b, k) => b.frame === 8820 * k);
  check('player under dropped files: the next module plays from its start, and every block handed to Web Audio all along equals fcplay --render',
        fromStart && faults.length === 0 && checked === Math.floor(pcm.length / kBlockSamples),
        `${replayed.length} blocks since it loaded, from frame ${replayed.length ? replayed[0].frame : '-'}; ${checked} blocks checked; ${faults.join('; ')}`);
  await page.close();
}


// fcplay --render of the test module with the given options (a list of its arguments), made once.
const renders = new Map();
function renderWith(args) {
  const key = args.join(' ');
  if (!renders.has(key)) {
    const file = path.join(work, `render-${renders.size}.raw`);
    execFileSync(path.join(bin, 'fcplay'), ['--render', file, '--seconds', '60', ...args, path.join(work, 'song.fc14')]);
    renders.set(key, readInt16(file));
  }
  return renders.get(key);
}

// fcplay's arguments for the options a block was rendered with ("stereo S, filter F, led L") and its
// mute mask.
function fcplayArgs(options, muteMask) {
  const [, stereo, filter, led] = /^stereo (\d+), filter (\w+), led (\d)$/.exec(options);
  const args = [];
  if (stereo !== '100') args.push('--stereo', stereo);
  if (filter !== 'none') args.push('--filter', filter);
  if (led === '1') args.push('--led');
  const voices = [0, 1, 2, 3].filter((v) => muteMask >> v & 1);
  if (voices.length) args.push('--mute', voices.join(','));
  return args;
}

// Every block handed to Web Audio from block `from` on against fcplay --render with the options and
// mutes it was rendered with, at its frame. Returns the faults and the number of blocks checked.
function blocksAgainstRenders(pcm, blocks, from = 0) {
  const faults = [];
  let checked = 0;
  for (let k = from; k < blocks.length && (k + 1) * kBlockSamples <= pcm.length && faults.length < 4; k++) {
    const {frame, muteMask, options} = blocks[k];
    const want = renderWith(fcplayArgs(options, muteMask)).subarray(2 * frame, 2 * frame + kBlockSamples);
    const got = pcm.subarray(k * kBlockSamples, (k + 1) * kBlockSamples);
    const diff = want.length < kBlockSamples ? -2 : firstDifference(got, want, kBlockSamples);
    if (diff !== -1) faults.push(`block ${k} (frame ${frame}, ${options}, muted ${muteMask}) differs at sample ${diff}`);
    checked++;
  }
  return {faults, checked};
}

async function blockCount(page) { return page.evaluate(() => window.zelvoTest.blocks().length); }

// Waits until `more` blocks more than `count` were handed to Web Audio.
async function moreBlocks(page, count, more) {
  return waitFor(async () => (await blockCount(page)) >= count + more, 10000, 50);
}

// The first block at or after `from` that does not follow the one before it: where a seek landed.
function seekBlock(blocks, from) {
  for (let k = Math.max(from, 1); k < blocks.length; k++) if (blocks[k].frame !== blocks[k - 1].frame + 8820) return k;
  return -1;
}

// The position bar: a click on it seeks to the frame under the pointer, its keys move five seconds, an
// option change replays to the frame heard with the new options; the sound after each equals fcplay
// --render (with those options) at its frames. Also the page's own work per animation frame while it
// plays with the scopes and the pattern rows shown.
async function testPositionBar(browser) {
  const page = await newPage(browser, 'player.html');
  await (await page.$('#file')).uploadFile(path.join(work, 'song.fc14'));
  await waitFor(() => page.evaluate(() => !document.getElementById('play').disabled), 3000);
  const pass = await page.evaluate(() => window.zelvoTest.passFrames());
  const marks = await page.evaluate(() => document.querySelectorAll('#marks span').length);
  await page.click('#play');
  await moreBlocks(page, 0, 4);

  const cases = [
    {what: 'a click at 60 % of the bar', act: async () => {
      const box = await (await page.$('#position')).boundingBox();
      await page.mouse.click(box.x + 0.6 * box.width, box.y + box.height / 2);
    }, near: 0.6 * pass, within: 0.05 * pass},
    {what: 'Right on the focused bar', act: async () => {
      await page.focus('#position');
      await page.keyboard.press('ArrowRight');
    }, after: 5 * kRate},
    {what: 'Home on the focused bar', act: async () => {
      await page.focus('#position');
      await page.keyboard.press('Home');
    }, near: 0, within: 1},
    {what: 'stereo separation 50 with the A1200 filter', act: async () => {
      await page.evaluate(() => {
        const stereo = document.getElementById('stereo');
        stereo.value = '50';
        stereo.dispatchEvent(new Event('input'));
        const filter = document.getElementById('filter');
        filter.value = 'a1200';
        filter.dispatchEvent(new Event('change'));
      });
    }, replay: 'stereo 50, filter a1200, led 0', muteMask: 0},
    {what: 'the keys s and 2 pressed on the focused bar', act: async () => {
      await page.focus('#position');
      await page.keyboard.press('s');
      await page.keyboard.press('2');
    }, replay: 'stereo 0, filter a1200, led 0', muteMask: 2},
  ];
  for (const c of cases) {
    await sleep(300);
    const before = await blockCount(page);
    const heard = await page.evaluate(() => window.zelvoTest.heard().frame);
    await c.act();
    await moreBlocks(page, before, 6);
    const blocks = await page.evaluate(() => window.zelvoTest.blocks());
    const at = seekBlock(blocks, before);
    const landed = at < 0 ? -1 : blocks[at].frame;
    let where = at > 0;
    if (c.near !== undefined) where = where && Math.abs(landed - c.near) <= c.within;
    if (c.after !== undefined) where = where && landed >= heard + c.after && landed <= heard + c.after + 3 * 8820;
    // Each change of stereo or filter replays once: the last blocks have them all.
    if (c.replay) {
      const last = blocks[blocks.length - 1];
      where = at >= 0 && last.options === c.replay && last.muteMask === c.muteMask && Math.abs(landed - heard) <= 2 * 8820;
    }
    const pcm = await capturedPcm(page);
    const {faults, checked} = blocksAgainstRenders(pcm, blocks, Math.max(at, 0));
    check(`player: ${c.what} moves the sound exactly, as fcplay --render has it from there`,
          where && faults.length === 0 && checked >= 5,
          `landed at frame ${landed} (heard ${heard}, block ${at}), ${checked} blocks checked; ${faults.join('; ')}`);
  }
  const bar = await page.evaluate(() => {
    const position = document.getElementById('position');
    return {label: position.labels[0] && position.labels[0].textContent, max: Number(position.max), text: position.getAttribute('aria-valuetext')};
  });
  check('player: the position bar is a labelled slider over one pass, with the sequence steps marked',
        bar.label === 'position' && bar.max === pass && /^\d+:\d\d\.\d of \d+:\d\d\.\d$/.test(bar.text) && marks === 15,
        JSON.stringify({...bar, pass, marks}));

  // The pattern rows: the heard step above, the heard row lit, its number the row heard; paused, so that
  // the sound stands still.
  await page.click('#play');
  await sleep(200);
  const rows = await page.evaluate(() => ({text: window.zelvoTest.patternRows(), heard: window.zelvoTest.heard(),
                                           lit: [...document.querySelectorAll('#pattern mark')].map((m) => m.textContent)}));
  const lines = rows.text.split('\n');
  const litLines = lines.filter((l) => l.startsWith('> '));
  const rowNumber = String(rows.heard.row).padStart(2, '0');
  check('player: the pattern view shows the heard step and lights the heard row, each voice\'s row in text',
        lines[0].startsWith(`step ${rows.heard.step} of 16`) && litLines.length === 1 && rows.lit.length === 1 && rows.lit[0] === litLines[0] &&
        litLines[0].startsWith(`> ${rowNumber} | `) && litLines[0].split(' | ').length === 5 && lines.length >= 17,
        `heard ${JSON.stringify(rows.heard)}:\n${rows.text}`);
  await page.click('#play');

  await sleep(2000);
  const cost = await page.evaluate(() => window.zelvoTest.frameWork());
  console.log(`# the player page's own work per animation frame, with scopes and pattern rows: median ${cost.median.toFixed(3)} ms, ` +
              `95th percentile ${cost.p95.toFixed(3)} ms over ${cost.frames} frames`);
  const scopes = await page.evaluate(() => [0, 1, 2, 3].map((v) => {
    const canvas = document.getElementById('scope' + v);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rows = new Set();
    for (let i = 0; i < data.length; i += 4) if (data[i + 1] > 150) rows.add(Math.floor(i / 4 / canvas.width));
    return {label: canvas.getAttribute('aria-label'), rows: rows.size};
  }));
  check('player: a scope per voice, labelled "voice N", draws a waveform',
        scopes.every((s, v) => s.label === `voice ${v}`) && scopes.some((s) => s.rows > 3), JSON.stringify(scopes));
  await page.close();
}

// A page of the player in a browser context of its own, whose requests for /modules/ are answered with
// the test module, and whose requests elsewhere than the test server are recorded and refused.
async function linkPage(browser, query) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.close = () => context.close();   // the page goes with its context
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  const song = fs.readFileSync(path.join(work, 'song.fc14'));
  const foreign = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.origin !== new URL(baseUrl).origin) {
      foreign.push(request.url());
      request.abort();
    } else if (url.pathname.startsWith('/modules/')) {
      request.respond({status: 200, contentType: 'application/octet-stream', body: song});
    } else {
      request.continue();
    }
  });
  await page.setViewport({width: 1000, height: 700});
  await page.goto(`${baseUrl}/player.html?${query}`);
  await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  return {page, foreign};
}

// Links: a module from this site starts where step and t say with the options given, and sounds as
// fcplay --render with those options at its frames; the address bar says the same; a module from
// anywhere else is refused with a message and never requested.
async function testLinks(browser) {
  const cases = [
    {query: 'module=/modules/song.fc14&step=3&stereo=50&filter=a500&led=1&mute=0,3', step: 3, seconds: 0,
     options: {stereo: 50, filter: 'a500', led: true, mute: [0, 3], loops: 1}},
    {query: 'module=modules/song.fc14&t=7.5&filter=a1200&mute=2&loops=endless', step: 0, seconds: 7.5,
     options: {stereo: 100, filter: 'a1200', led: false, mute: [2], loops: 0}},
    {query: 'module=/modules/song.fc14&step=2&t=1&stereo=0', step: 2, seconds: 1,
     options: {stereo: 0, filter: 'none', led: false, mute: [], loops: 1}},
  ];
  for (const c of cases) {
    const {page} = await linkPage(browser, c.query);
    await moreBlocks(page, 0, 6);
    const state = await page.evaluate(() => ({options: window.zelvoTest.options(), blocks: window.zelvoTest.blocks(),
                                               facts: window.zelvoTest.facts(), search: location.search, message: window.zelvoTest.message()}));
    const start = (await page.evaluate((s) => window.zelvoTest.stepFrame(s), c.step)) + Math.round(c.seconds * kRate);
    const pcm = await capturedPcm(page);
    const {faults, checked} = blocksAgainstRenders(pcm, state.blocks);
    const o = state.options;
    const sameOptions = o.stereo === c.options.stereo && o.filter === c.options.filter && o.led === c.options.led &&
      o.mute.join(',') === c.options.mute.join(',') && o.loops === c.options.loops;
    // The address bar keeps the module and the options, and says where the sound is.
    const address = new URLSearchParams(state.search);
    const given = new URLSearchParams(c.query);
    const kept = ['module', 'stereo', 'filter', 'led', 'mute', 'loops'].every((k) => address.get(k) === given.get(k));
    const t = Number(address.get('t'));
    check(`player: the link ?${c.query} plays from frame ${start} with its options, as fcplay --render with them`,
          state.blocks.length > 0 && state.blocks[0].frame === start && sameOptions && faults.length === 0 && checked >= 6 &&
          state.facts.startsWith('module: song.fc14 ') && state.message === '',
          `first block at ${state.blocks.length ? state.blocks[0].frame : '-'}, options ${JSON.stringify(o)}, ${checked} blocks checked; ` +
          `${faults.join('; ')} ${state.message}`);
    check(`player: after the link ?${c.query} the address bar holds its module and options and the time heard`,
          kept && t * kRate >= start && t * kRate <= start + 5 * kRate, state.search);
    await page.close();
  }

  const foreignCases = ['http://example.com/song.fc14', '//example.com/song.fc14', 'https://127.0.0.2:1/song.fc14',
                        'javascript:alert(1)', 'data:application/octet-stream;base64,RkMxNA=='];
  for (const address of foreignCases) {
    const {page, foreign} = await linkPage(browser, `module=${encodeURIComponent(address)}&step=2`);
    await sleep(300);
    const state = await page.evaluate(() => ({message: window.zelvoTest.message(), loaded: !!window.zelvoTest.facts(), playing: window.zelvoTest.playing()}));
    check(`player: the link module=${address} is refused with a message and not requested`,
          state.message === `refused module=${address}: only a module from this site can be opened` && !state.loaded && !state.playing && foreign.length === 0,
          `${JSON.stringify(state)}, requested ${foreign.join(' ')}`);
    await page.close();
  }
}

// Where the browser wants a gesture before any sound, a link's module waits, loaded at its place, until
// play is clicked; then it sounds as fcplay --render with the link's options from there. Headless
// Chromium lets any page sound, so the page's audio contexts are made to behave as a browser that asks:
// they begin suspended and resume only within a click or a key.
async function testLinkWaitsForAClick(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.evaluateOnNewDocument(() => {
    // Not the page's user activation: puppeteer gives one with every evaluation.
    let clicked = false;
    for (const kind of ['pointerdown', 'keydown']) window.addEventListener(kind, (e) => { clicked = clicked || e.isTrusted; }, true);
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(options) {
        super(options);
        this.allowed = false;
        super.suspend();
      }
      get state() { return this.allowed ? super.state : 'suspended'; }
      resume() {
        if (!clicked) return new Promise(() => {});
        this.allowed = true;
        return super.resume();
      }
    };
  });
  await page.setRequestInterception(true);
  const song = fs.readFileSync(path.join(work, 'song.fc14'));
  page.on('request', (request) => {
    if (new URL(request.url()).pathname.startsWith('/modules/')) request.respond({status: 200, body: song});
    else request.continue();
  });
  await page.goto(`${baseUrl}/player.html?module=/modules/song.fc14&step=5&filter=a500`);
  await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  await waitFor(() => page.evaluate(() => window.zelvoTest.message() !== ''), 3000);
  await sleep(300);
  const waiting = await page.evaluate(() => ({blocks: window.zelvoTest.blocks().length, playing: window.zelvoTest.playing(),
                                              message: window.zelvoTest.message(), heard: window.zelvoTest.heard()}));
  await page.click('#play');
  await moreBlocks(page, 0, 6);
  const blocks = await page.evaluate(() => window.zelvoTest.blocks());
  const start = await page.evaluate(() => window.zelvoTest.stepFrame(5));
  const {faults, checked} = blocksAgainstRenders(await capturedPcm(page), blocks);
  check('player: where the browser wants a click, a link\'s module waits at its step for play, then sounds as fcplay --render with its options',
        waiting.blocks === 0 && !waiting.playing && waiting.message === 'press play (or space) to hear it' && waiting.heard.frame === start &&
        blocks.length > 0 && blocks[0].frame === start && faults.length === 0 && checked >= 5,
        `before the click ${JSON.stringify(waiting)}; first block at ${blocks.length ? blocks[0].frame : '-'} for ${start}; ${faults.join('; ')}`);
  await context.close();
}

// A playlist of two files chosen together: the first plays, and at the end of its pass the next one
// plays on from its start, as fcplay --render of it; a click on an entry plays it.
async function testPlaylist(browser) {
  const second = path.join(work, 'second.fc14');
  fs.copyFileSync(path.join(work, 'song.fc14'), second);
  const page = await newPage(browser, 'player.html');
  await (await page.$('#file')).uploadFile(second, path.join(work, 'song.fc14'));
  await waitFor(() => page.evaluate(() => window.zelvoTest.playlist().current === 0), 3000);
  const listed = await page.evaluate(() => ({list: window.zelvoTest.playlist(), facts: window.zelvoTest.facts(),
    entries: [...document.querySelectorAll('#playlist li')].map((li) => li.textContent)}));
  check('player: two files chosen together are listed in name order and the first is loaded',
        listed.list.names.join(',') === 'second.fc14,song.fc14' && listed.entries.join(',') === 'second.fc14,song.fc14' &&
        listed.facts.startsWith('module: second.fc14 '), JSON.stringify(listed));

  await page.click('#play');
  await moreBlocks(page, 0, 2);
  // Near the end of the pass, by the bar.
  const pass = await page.evaluate(() => window.zelvoTest.passFrames());
  await page.evaluate((frame) => {
    const bar = document.getElementById('position');
    bar.value = String(frame);
    bar.dispatchEvent(new Event('change'));
  }, pass - 2 * kRate);
  const before = await blockCount(page);
  const moved = await waitFor(() => page.evaluate(() => window.zelvoTest.playlist().current === 1 && window.zelvoTest.playing()), 10000, 100);
  const after = await page.evaluate(() => ({blocks: window.zelvoTest.blocks().length, facts: window.zelvoTest.facts(),
                                            current: document.querySelector('#playlist [aria-current] button').textContent}));
  await moreBlocks(page, after.blocks, 6);
  const blocks = await page.evaluate(() => window.zelvoTest.blocks());
  const restart = blocks.findIndex((b, k) => k >= before && b.frame === 0);
  const pcm = await capturedPcm(page);
  const {faults, checked} = blocksAgainstRenders(pcm, blocks, Math.max(restart, 0));
  check('player: at the end of the first module the next one of the list plays from its start, as fcplay --render of it',
        moved && after.facts.startsWith('module: song.fc14 ') && after.current === 'song.fc14' && restart > before &&
        faults.length === 0 && checked >= 6,
        `moved ${moved}, ${after.facts.split('\n')[0]}, current "${after.current}", restart at block ${restart} of ${blocks.length}; ${faults.join('; ')}`);

  await page.click('#playlist li:first-child button');
  const back = await waitFor(() => page.evaluate(() => window.zelvoTest.playlist().current === 0 && window.zelvoTest.facts().startsWith('module: second.fc14 ')), 3000);
  await page.keyboard.press('n');
  const onKey = await waitFor(() => page.evaluate(() => window.zelvoTest.playlist().current === 1), 3000);
  check('player: a click on a playlist entry plays it, and n the next', back && onKey, `clicked ${back}, n ${onKey}`);
  await page.close();
}

// axe-core on both pages, wide and at 375 px: no violation of serious or critical impact; the player
// fits 375 px without scrolling sideways.
async function testAccessibility(browser) {
  const axe = require.resolve('axe-core/axe.min.js');
  const cases = [
    {file: 'index.html', width: 1000}, {file: 'player.html', width: 1000}, {file: 'player.html', width: 375, fits: true},
  ];
  for (const c of cases) {
    const page = await newPage(browser, c.file);
    await page.setViewport({width: c.width, height: 700});
    if (c.file === 'player.html') {
      await (await page.$('#file')).uploadFile(path.join(work, 'song.fc14'));
      await waitFor(() => page.evaluate(() => !document.getElementById('play').disabled), 3000);
    }
    await page.addScriptTag({path: axe});
    const result = await page.evaluate(async () => {
      const r = await window.axe.run(document);
      return {violations: r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 2).map((n) => n.target.join(' ')).join(', ')}`),
              wide: document.documentElement.scrollWidth};
    });
    check(`${c.file} at ${c.width} px: axe-core finds no serious or critical violation${c.fits ? ', and nothing scrolls sideways' : ''}`,
          result.violations.length === 0 && (!c.fits || result.wide <= c.width), `${result.violations.join('; ')} (width ${result.wide})`);
    await page.close();
  }
}

// Without a network after one visit: the pages from a server of the test's own, which is shut down once
// the player page has been opened there; the three pages then open from the service worker's copies,
// the player plays the intro's song and the studio builds it.
async function testOffline(browser) {
  const http = require('http');
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname) || 'index.html';
    const file = path.join(webDir, name);
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'content-type': types[path.extname(name)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const first = await browser.newPage();
  await first.goto(`${base}/player.html`);
  await first.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  const active = await first.evaluate(() => Promise.race([navigator.serviceWorker.ready.then(() => true),
                                                          new Promise((resolve) => setTimeout(() => resolve(false), 5000))]));
  await first.close();
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  const opened = [];
  for (const file of ['index.html', 'player.html', 'studio.html']) {
    const page = await browser.newPage();
    let ready = false;
    try {
      await page.goto(`${base}/${file}`, {timeout: 5000});
      ready = await waitFor(() => page.evaluate(() => !!window.zelvoTest && window.zelvoTest.ready()), 5000);
      if (ready && file === 'player.html') {
        await page.click('#intro-song');
        ready = (await page.evaluate(() => window.zelvoTest.facts())).startsWith('module: embedded song');
      } else if (ready && file === 'studio.html') {
        ready = (await page.evaluate(() => window.zelvoTest.studioModule().length)) > 0;
      }
    } catch (error) {
      ready = false;
    }
    opened.push(`${file}: ${ready}`);
    await page.close();
    if (!ready) break;
  }
  check('the three pages open without a network once the player page was visited (the studio builds its song)', active && opened.every((o) => o.endsWith('true')),
        `service worker active ${active}; ${opened.join(', ')}`);
}

// The studio page's checks live in studio_tests.js, with this runner's helpers.
async function testStudio(browser) {
  await require('./studio_tests').testStudio(browser, {check, newPage, capturedPcm, waitFor, readInt16, firstDifference, bin, work, baseUrl, webDir});
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`],
  });
  try {
    const groups = [testSizes, testIntro, testScreenPaths, testFallback, testNoCanvas, testPlayer, testHostileDrops,
                    testPositionBar, testLinks, testLinkWaitsForAClick, testPlaylist, testAccessibility, testOffline, testStudio];
    for (const group of groups) if (!only || group.name.includes(only)) await group(browser);
  } catch (error) {
    check('the pages run to the end of the checks', false, error.stack);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();

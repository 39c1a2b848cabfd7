// Drives the intro page and the player page in headless Chromium and checks them against the desktop
// tools: the picture's structure against zelvo-frames, every sample handed to Web Audio against
// fcplay --render (with --start and --mute for the player's seek and mute), the player's facts against
// fcplay --info and its refusals against the loader's own messages.
// Usage: node web_tests.js BASE_URL WORK_DIR WEB_DIR BIN_DIR (WORK_DIR holds the reference files that
// run-web-tests.sh made, WEB_DIR the served pages, BIN_DIR the release build's tools). Prints "ok"/"not ok" per check and ends with "web: N passed, M failed".
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [baseUrl, work, webDir, bin] = process.argv.slice(2);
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

async function canvasRgb(page) {
  const text = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 800, 600).data;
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

async function newPage(browser, file) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.setViewport({width: 1000, height: 700});
  await page.goto(`${baseUrl}/${file}`);
  await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  return page;
}

// The intro page with its script and wasm: at most 200 KB, at most 80 KB gzipped.
function testSizes(webDir) {
  const zlib = require('zlib');
  let raw = 0, packed = 0;
  for (const name of ['index.html', 'index.js', 'index.wasm', 'web_audio.js']) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, {level: 9}).length;
  }
  console.log(`# the intro page: ${raw} bytes, ${packed} gzipped`);
  check('intro page, script, sound code and wasm within 200 KB, 80 KB gzipped', raw <= 200 * 1024 && packed <= 80 * 1024, `${raw} / ${packed}`);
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
  console.log(`# ${frames} frames shown; a frame takes ${timing.presentMs.toFixed(3)} ms (compose, blit, colour conversion, put to the canvas), ` +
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

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`],
  });
  try {
    testSizes(webDir);
    await testIntro(browser);
    await testFallback(browser);
    await testNoCanvas(browser);
    await testPlayer(browser);
  } catch (error) {
    check('the pages run to the end of the checks', false, error.stack);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();

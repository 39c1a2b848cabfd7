// The studio page (studio.html) against the desktop tools: the song it opens against the intro's source
// texts and what fc14-build --decompile writes, the module it builds against fc14-build's bytes for the
// same files, its mistakes against fc14-build's messages, its sound from a step (and after an edit heard
// while playing) against fcplay --render, its downloads against fc14-build; its links and the songs it
// keeps in the browser; its size and axe-core's accessibility rules.
// Loaded by web_tests.js, which hands over its helpers and settings.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {execFileSync} = require('child_process');

const root = path.resolve(__dirname, '../..');
const kBlockSamples = 2 * 8820;   // one half of the stream's loop, stereo samples

// Writes the page's files (studioFiles()) to a new folder and builds it with fc14-build: {bytes} or
// {error} as fc14-build says it ("patterns.txt:17:7: expected ...").
function fc14Build(bin, files) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-studio-'));
  try {
    for (const [name, content] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(folder, name)), {recursive: true});
      fs.writeFileSync(path.join(folder, name), typeof content === 'string' ? content : Buffer.from(content));
    }
    const out = path.join(folder, 'song.fc14');
    try {
      execFileSync(path.join(bin, 'fc14-build'), [folder, out], {stdio: ['ignore', 'ignore', 'pipe']});
      return {bytes: fs.readFileSync(out)};
    } catch (error) {
      return {error: String(error.stderr).trim().replace(/^fc14-build: /, '')};
    }
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

// The page's files, waveform files (Uint8Array) carried as arrays.
async function studioFiles(page) {
  return page.evaluate(() => {
    const files = window.zelvoTest.studioFiles();
    for (const name of Object.keys(files)) if (typeof files[name] !== 'string') files[name] = Array.from(files[name]);
    return files;
  });
}

const studioModule = (page) => page.evaluate(() => Array.from(window.zelvoTest.studioModule()));
const sameBytes = (a, b) => a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// An edit through the editor as typing makes it, then the rebuild after the pause: the page's diagnostics,
// its marks, its module and how many builds ran.
async function editAndWait(page, name, from, to, insert) {
  const before = await page.evaluate(() => window.zelvoTest.builds());
  await page.evaluate((n, f, t, i) => window.zelvoTest.studioEdit(n, f, t, i), name, from, to, insert);
  await page.waitForFunction((b) => window.zelvoTest.builds() > b, {timeout: 5000}, before);
  return page.evaluate(() => ({diagnostics: window.zelvoTest.studioDiagnostics(), marks: window.zelvoTest.studioMarks(),
                                module: Array.from(window.zelvoTest.studioModule())}));
}

// The studio's checks, in a browser context of their own: its store of kept songs starts empty.
async function testStudio(browser, t) {
  const context = await browser.createBrowserContext();
  try {
    await studioChecks(context, t);
    await linkChecks(context, t);
    await keepChecks(context, t);
  } finally {
    await context.close();
  }
}

async function studioChecks(browser, t) {
  const {check, newPage, capturedPcm, waitFor, readInt16, firstDifference, bin, work, baseUrl, webDir} = t;
  const songFile = path.join(root, 'assets', 'song', 'zelvo_song.fc14');
  const song = fs.readFileSync(songFile);

  // The page's own files as the browser loads them.
  const page0 = await browser.newPage();
  const loaded = new Set();
  page0.on('request', (request) => {
    const url = new URL(request.url());
    if (url.origin === new URL(baseUrl).origin) loaded.add(url.pathname.replace(/^\//, ''));
  });
  await page0.goto(`${baseUrl}/studio.html`);
  await page0.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  await page0.close();
  let raw = 0, packed = 0;
  const names = [...loaded].sort();
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, {level: 9}).length;
  }
  console.log(`# the studio page: ${raw} bytes, ${packed} gzipped (${names.join(', ')})`);
  check('studio page as loaded (its HTML, scripts and wasm) within 640 KB, 200 KB gzipped',
        names.includes('studio.wasm') && names.includes('studio-page.js') && raw <= 640 * 1024 && packed <= 200 * 1024,
        `${raw} / ${packed}: ${names.join(', ')}`);

  const page = await newPage(browser, 'studio.html');

  // Opened: the source's commented texts, and the layout and waveform files that fc14-build --decompile
  // writes for the intro's module.
  const files = await studioFiles(page);
  const decompiled = path.join(work, 'studio-decompiled');
  fs.rmSync(decompiled, {recursive: true, force: true});
  execFileSync(path.join(bin, 'fc14-build'), ['--decompile', songFile, decompiled], {stdio: 'ignore'});
  const expected = {};
  for (const text of ['sequence.txt', 'patterns.txt', 'macros.txt']) {
    expected[text] = fs.readFileSync(path.join(root, 'assets', 'song', 'source', text), 'utf8');
  }
  expected['layout.txt'] = fs.readFileSync(path.join(decompiled, 'layout.txt'), 'utf8');
  for (const name of fs.readdirSync(path.join(decompiled, 'samples'))) {
    expected[`samples/${name}`] = [...fs.readFileSync(path.join(decompiled, 'samples', name))];
  }
  const differing = Object.keys(expected).filter((name) => !(name in files) ||
    (typeof expected[name] === 'string' ? files[name] !== expected[name] : !sameBytes(files[name], expected[name])));
  const extra = Object.keys(files).filter((name) => !(name in expected));
  check('studio: opens with the intro source\'s sequence, patterns and macros texts, and the layout and waveform files of fc14-build --decompile',
        differing.length === 0 && extra.length === 0 && Object.keys(files).length > 40,
        `differing ${differing.join(', ')}; extra ${extra.join(', ')}`);

  // Built: fc14-build's bytes for the same files, which are the intro's module.
  const module = await studioModule(page);
  const reference = fc14Build(bin, files);
  check('studio: the module built in the page is fc14-build\'s for the same files, the intro\'s module',
        reference.bytes && sameBytes(module, reference.bytes) && sameBytes(module, song),
        `page ${module.length} bytes, fc14-build ${reference.bytes ? reference.bytes.length : reference.error}`);

  // Mistakes, one file at a time: the page's diagnostic is fc14-build's message for the same files, the
  // editor marks it there, and the last good module stays; undoing the edit builds the song again.
  const at = (name, text) => files[name].indexOf(text);
  const mistakes = [
    {what: 'a note that does not exist', file: 'patterns.txt', find: '  02  C-3 07', offset: 6, length: 3, insert: 'H-3'},
    {what: 'a pattern the sequence does not know', file: 'sequence.txt', find: 'drums-fill', offset: 0, length: 10, insert: 'drums-filx'},
    {what: 'a macro byte that is not hex', file: 'macros.txt', find: 'E2 0A 00', offset: 3, length: 2, insert: 'G0'},
    {what: 'a waveform file that is missing', file: 'layout.txt', find: 'samples/sample-0.wav', offset: 8, length: 8, insert: 'sample-9'},
  ];
  for (const m of mistakes) {
    const from = at(m.file, m.find) + m.offset;
    if (from < m.offset) {
      check(`studio: ${m.what}`, false, `"${m.find}" is not in ${m.file}`);
      continue;
    }
    const broken = await editAndWait(page, m.file, from, from + m.length, m.insert);
    const edited = {...files, [m.file]: files[m.file].slice(0, from) + m.insert + files[m.file].slice(from + m.length)};
    const said = fc14Build(bin, edited);
    const d = broken.diagnostics[0] || {};
    const text = d.file ? `${d.file}:${d.line}:${d.column}: ${d.message}` : '';
    const marks = broken.marks[d.file] || [];
    const markOk = marks.length === 1 && marks[0].line === d.line && marks[0].column === d.column && marks[0].message === d.message;
    const others = Object.entries(broken.marks).filter(([name, list]) => name !== d.file && list.length > 0).length;
    check(`studio: ${m.what} is reported as fc14-build reports it, marked there in the editor, and the last good module stays`,
          said.error && broken.diagnostics.length === 1 && text === said.error && d.file === m.file && markOk && others === 0 &&
          sameBytes(broken.module, song),
          `page "${text}", fc14-build "${said.error || 'built'}", marks ${JSON.stringify(marks)}`);
    const fixed = await editAndWait(page, m.file, from, from + m.insert.length, files[m.file].slice(from, from + m.length));
    check(`studio: undoing ${m.what} builds the intro's module again and clears the marks`,
          fixed.diagnostics.length === 0 && Object.values(fixed.marks).every((list) => list.length === 0) && sameBytes(fixed.module, song),
          JSON.stringify(fixed.diagnostics));
  }

  // Undo in the editor: typing then Ctrl-Z leaves the text as it was.
  await page.click('[aria-label="patterns.txt"]');
  await page.keyboard.type('x');
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await waitFor(() => page.evaluate(() => window.zelvoTest.studioDiagnostics().length === 0), 2000);
  const afterUndo = await studioFiles(page);
  check('studio: typing in an editor and Ctrl-Z give back the text as it was', afterUndo['patterns.txt'] === files['patterns.txt']);

  // Played from a step: the sound is fcplay --render --start STEP of the module, byte for byte.
  const step = 5;
  await page.evaluate(() => window.zelvoAudio.clearCaptured());
  await page.evaluate((s) => window.zelvoTest.studioPlay(s), step);
  await waitFor(async () => (await page.evaluate(() => window.zelvoAudio.capturedLength)) >= 4 * kBlockSamples, 5000, 100);
  const startRender = path.join(work, `studio-start-${step}.raw`);
  execFileSync(path.join(bin, 'fcplay'), ['--render', startRender, '--seconds', '2', '--start', String(step), songFile]);
  const fromStep = readInt16(startRender);
  const pcm = await capturedPcm(page);
  const stepDiff = pcm.length >= 4 * kBlockSamples ? firstDifference(pcm, fromStep, 4 * kBlockSamples) : -2;
  check(`studio: studioPlay(${step}) sounds as fcplay --render --start ${step}, byte for byte over its first 0.8 s`,
        stepDiff === -1, `${pcm.length} samples captured, first difference at ${stepDiff}`);

  // An edit heard while playing: from the block the new module came in at, the sound is the new module's
  // uninterrupted render (fcplay --render of what fc14-build builds from the edited files).
  const blocksBefore = await page.evaluate(() => window.zelvoTest.blocks().length);
  const from = at('patterns.txt', '  02  C-3 07') + 6;
  const swapped = await editAndWait(page, 'patterns.txt', from, from + 3, 'E-3');
  const edited = {...files, 'patterns.txt': files['patterns.txt'].slice(0, from) + 'E-3' + files['patterns.txt'].slice(from + 3)};
  const built = fc14Build(bin, edited);
  await waitFor(async () => (await page.evaluate(() => window.zelvoTest.blocks().length)) >= blocksBefore + 8, 5000, 100);
  const blocks = await page.evaluate(() => window.zelvoTest.blocks());
  const all = await capturedPcm(page);
  const swap = blocks.findIndex((b, k) => k > blocksBefore - 1 && k > 0 && b.frame !== blocks[k - 1].frame + 8820);
  let swapDiff = -2;
  if (built.bytes && swap > 0) {
    const newModule = path.join(work, 'studio-edited.fc14');
    fs.writeFileSync(newModule, built.bytes);
    const seconds = Math.ceil((blocks[swap].frame + 4 * 8820) / 44100) + 1;
    const newRender = path.join(work, 'studio-edited.raw');
    execFileSync(path.join(bin, 'fcplay'), ['--render', newRender, '--seconds', String(seconds), newModule]);
    const whole = readInt16(newRender);
    const count = Math.min(4 * kBlockSamples, all.length - swap * kBlockSamples);
    swapDiff = count < 2 * kBlockSamples ? -3 : firstDifference(all.subarray(swap * kBlockSamples), whole.subarray(blocks[swap].frame * 2), count);
  }
  check('studio: an edit that builds is swapped in while playing, and from there the sound is the new module\'s uninterrupted render',
        built.bytes && sameBytes(swapped.module, built.bytes) && swapped.diagnostics.length === 0 && swap > 0 && swapDiff === -1 &&
        await page.evaluate(() => window.zelvoTest.playing()),
        `swap at block ${swap} (frame ${swap > 0 ? blocks[swap].frame : '-'}), first difference ${swapDiff}`);

  // A module chosen: taken apart into fc14-build --decompile's files, built back to its bytes; a file the
  // loader refuses is refused with its reason, and the song being edited stays.
  const editing = await studioFiles(page);
  const opened = [];
  for (const file of [path.join(work, 'broken.fc14'), path.join(work, 'large.fc14'), songFile]) {
    const [before, said] = await page.evaluate(() => [window.zelvoTest.builds(), window.zelvoTest.message()]);
    await (await page.$('#file')).uploadFile(file);
    await waitFor(() => page.evaluate((b, m) => window.zelvoTest.message() !== m || window.zelvoTest.builds() > b, before, said), 3000);
    opened.push({message: await page.evaluate(() => window.zelvoTest.message()), files: await studioFiles(page), module: await studioModule(page)});
  }
  const reason = fs.readFileSync(path.join(work, 'broken.reason'), 'utf8').trim();
  check('studio: a module the loader refuses is refused with its reason, and the song being edited stays',
        opened[0].message === `broken.fc14: rejected: ${reason}` && editing['patterns.txt'].includes('  02  E-3 07') &&
        Object.keys(editing).every((name) => String(opened[0].files[name]) === String(editing[name])), opened[0].message);
  check('studio: a file larger than any module is refused by its size, and the song being edited stays',
        opened[1].message === 'large.fc14: the file is too large for an FC14 module (2097152 bytes, at most 1048576)' &&
        Object.keys(editing).every((name) => String(opened[1].files[name]) === String(editing[name])), opened[1].message);
  const wanted = {};
  for (const text of ['sequence.txt', 'patterns.txt', 'macros.txt', 'layout.txt']) wanted[text] = fs.readFileSync(path.join(decompiled, text), 'utf8');
  for (const name of Object.keys(expected)) if (name.startsWith('samples/')) wanted[name] = expected[name];
  const off = Object.keys(wanted).filter((name) => !(name in opened[2].files) ||
    (typeof wanted[name] === 'string' ? opened[2].files[name] !== wanted[name] : !sameBytes(opened[2].files[name], wanted[name])));
  check('studio: a module chosen is taken apart into the files of fc14-build --decompile, and builds back to its bytes',
        opened[2].message === '' && off.length === 0 && Object.keys(opened[2].files).length === Object.keys(wanted).length &&
        sameBytes(opened[2].module, song), `differing: ${off.join(', ')}; message "${opened[2].message}"`);

  // Exports: the module as downloaded is fc14-build's for the same files; the texts' zip unpacks into a
  // folder named after the song that holds the page's files and builds to the same module.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-studio-downloads-'));
  try {
    const session = await page.createCDPSession();
    const contextId = page.browserContext().id;
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, ...(contextId ? {browserContextId: contextId} : {})});
    const fetched = async (id, name) => {
      await page.click(id);
      const file = path.join(downloads, name);
      await waitFor(() => fs.existsSync(file) && !fs.existsSync(file + '.crdownload'), 5000, 100);
      return fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0);
    };
    const current = await studioFiles(page);
    const currentModule = await studioModule(page);
    const moduleFile = await fetched('#export-module', 'zelvo_song.fc14');
    const reference = fc14Build(bin, current);
    check('studio: "download the module" gives the last good module, fc14-build\'s bytes for the same files',
          reference.bytes && sameBytes(moduleFile, reference.bytes) && sameBytes(moduleFile, currentModule), `${moduleFile.length} bytes`);
    const zipFile = await fetched('#export-texts', 'zelvo_song.zip');
    const unpacked = path.join(downloads, 'unpacked');
    execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; z.extractall(sys.argv[2])',
                             path.join(downloads, 'zelvo_song.zip'), unpacked]);
    const folder = path.join(unpacked, 'zelvo_song');
    const same = Object.entries(current).filter(([name, content]) => fs.existsSync(path.join(folder, name)) &&
      sameBytes(fs.readFileSync(path.join(folder, name)), typeof content === 'string' ? Buffer.from(content) : content)).length;
    const built = path.join(downloads, 'built.fc14');
    execFileSync(path.join(bin, 'fc14-build'), [folder, built], {stdio: 'ignore'});
    check('studio: "download the texts" gives a zip of the song\'s folder with every file as the page holds it, which fc14-build builds to the module',
          zipFile.length > 0 && same === Object.keys(current).length && fs.readdirSync(unpacked).length === 1 &&
          sameBytes(fs.readFileSync(built), currentModule), `${same} of ${Object.keys(current).length} files the same`);
  } catch (error) {
    check('studio: the exports', false, String(error.stack || error));
  } finally {
    fs.rmSync(downloads, {recursive: true, force: true});
  }

  // The rebuild's time in the page, for the figures.
  const timing = await page.evaluate(() => window.zelvoTest.buildTiming());
  console.log(`# the studio: ${timing.builds} rebuilds of the intro's song in the page, median ${timing.median.toFixed(2)} ms`);
  await page.close();

  // axe-core, wide and at 375 px.
  const axe = require.resolve('axe-core/axe.min.js');
  for (const width of [1000, 375]) {
    const p = await newPage(browser, 'studio.html');
    await p.setViewport({width, height: 700});
    await p.addScriptTag({path: axe});
    const result = await p.evaluate(async () => {
      const r = await window.axe.run(document);
      return {violations: r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 2).map((n) => n.target.join(' ')).join(', ')}`),
              wide: document.documentElement.scrollWidth,
              labels: [...document.querySelectorAll('.cm-content')].map((e) => e.getAttribute('aria-label'))};
    });
    check(`studio.html at ${width} px: axe-core finds no serious or critical violation, each editor is named by its file, and nothing scrolls sideways`,
          result.violations.length === 0 && result.wide <= width &&
          result.labels.join(',') === 'sequence.txt,patterns.txt,macros.txt,layout.txt',
          `${result.violations.join('; ')} (width ${result.wide}; editors ${result.labels.join(', ')})`);
    await p.close();
  }
}

// Links: "copy link" carries the whole song; opening it shows and builds exactly that song as a new kept
// song; a damaged, foreign or oversized fragment is refused with one line and the song being edited stays.
async function linkChecks(browser, t) {
  const {check, newPage, baseUrl} = t;
  const state = (page) => page.evaluate(async () => {
    const files = window.zelvoTest.studioFiles();
    for (const name of Object.keys(files)) if (typeof files[name] !== 'string') files[name] = Array.from(files[name]);
    return {files, module: Array.from(window.zelvoTest.studioModule()), message: window.zelvoTest.message(),
            kept: (await window.zelvoTest.keptSongs()).length, address: location.href};
  });
  const sameFiles = (a, b) => Object.keys(a).length === Object.keys(b).length &&
    Object.keys(a).every((name) => String(a[name]) === String(b[name]));

  const first = await newPage(browser, 'studio.html');
  await first.click('#intro-song');
  const from = (await first.evaluate(() => window.zelvoTest.studioFiles()['patterns.txt'])).indexOf('  06  C-3 07') + 6;
  await editAndWait(first, 'patterns.txt', from, from + 3, 'G-3');
  await first.evaluate(() => window.zelvoTest.flushKeep());
  const shared = await state(first);
  const link = await first.evaluate(() => window.zelvoTest.studioLink());
  await first.close();
  const opened = await newPage(browser, link.slice(baseUrl.length + 1));
  const got = await state(opened);
  await opened.close();
  check('studio: a link carries the whole song: opened, it shows and builds exactly that song, kept as a new song',
        link.startsWith(`${baseUrl}/studio.html#song=`) && sameFiles(got.files, shared.files) && sameBytes(got.module, shared.module) &&
        shared.module.length > 0 && got.message === '' && got.kept === shared.kept + 1 && !got.address.includes('#'),
        `link of ${link.length} characters; files ${sameFiles(got.files, shared.files) ? 'the same' : 'differ'}, module ${got.module.length} bytes ` +
        `(${sameBytes(got.module, shared.module) ? 'the same' : 'differs'}); ${got.kept} kept (was ${shared.kept}); message "${got.message}"; address ${got.address}`);

  const fragment = link.slice(link.indexOf('#song=') + 6);
  const foreign = Buffer.from(zlib.gzipSync(Buffer.from('<img src=x onerror=alert(1)>'))).toString('base64url');
  const cases = [
    {what: 'a damaged link', fragment: fragment.slice(0, 40) + 'AAAA' + fragment.slice(44, -10), message: /^the link is damaged \(its song does not unpack\): its song is not opened$/},
    {what: 'a link with characters no song link has', fragment: fragment.slice(0, 20) + '<b>' + fragment.slice(20), message: /^the link is damaged \(it holds characters no song link has\): its song is not opened$/},
    {what: 'a foreign link', fragment: foreign, message: /^the link does not hold a song of this studio: its song is not opened$/},
    {what: 'a link over 1 MB', fragment: 'A'.repeat(1 << 20), message: /^the link is too long \(\d+ characters, at most 1048576\): its song is not opened$/},
  ];
  for (const c of cases) {
    const before = await newPage(browser, 'studio.html');
    const editing = await state(before);
    await before.close();
    const page = await newPage(browser, `studio.html#song=${c.fragment}`);
    const after = await state(page);
    const images = await page.evaluate(() => document.querySelectorAll('img').length);
    await page.close();
    check(`studio: ${c.what} is refused with one line, and the song being edited stays`,
          c.message.test(after.message) && sameFiles(after.files, editing.files) && sameBytes(after.module, editing.module) &&
          after.kept === editing.kept && images === 0, `"${after.message}"`);
  }
}

// Kept songs: an edit is kept within a second and a page opened anew (the tab closed without warning)
// opens it; a song opened anew is kept apart once edited; "recent songs" opens and deletes them and holds
// the last 20; a full store is said plainly.
async function keepChecks(browser, t) {
  const {check, newPage, waitFor} = t;
  const kept = (page) => page.evaluate(() => window.zelvoTest.keptSongs());
  const text = (page, name) => page.evaluate((n) => window.zelvoTest.studioFiles()[n], name);
  const editText = async (page, name, find, insert) => {
    const before = await text(page, name);
    const from = before.indexOf(find);
    await page.evaluate((n, f, l, i) => window.zelvoTest.studioEdit(n, f, f + l, i), name, from, find.length, insert);
    return before.slice(0, from) + insert + before.slice(from + find.length);
  };

  const first = await newPage(browser, 'studio.html');
  const before = await kept(first);
  const edited = await editText(first, 'patterns.txt', '  04  C-3 05', '  04  D-3 05');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await first.close({runBeforeUnload: false});
  const second = await newPage(browser, 'studio.html');
  const reopened = await text(second, 'patterns.txt');
  const afterReload = await kept(second);
  check('studio: an edit is kept within a second; the page opened anew shows the song edited last as it was',
        reopened === edited && afterReload.length === before.length && afterReload[0].current && before.length >= 1,
        `${before.length} kept before, ${afterReload.length} after; the edit ${reopened === edited ? '' : 'not '}there`);

  // The intro's song opened anew and edited is a second song; the list opens and deletes.
  await second.click('#intro-song');
  const fresh = await text(second, 'patterns.txt');
  await editText(second, 'sequence.txt', 'drums-fill   0  0', 'drums-main   0  0');
  await second.evaluate(() => window.zelvoTest.flushKeep());
  const two = await kept(second);
  await second.click('#recent li:nth-child(2) button');
  await waitFor(() => second.evaluate((e) => window.zelvoTest.studioFiles()['patterns.txt'] === e, edited), 3000);
  const back = await text(second, 'patterns.txt');
  await second.click('#recent li:nth-child(1) button[aria-label^="delete"]');
  await waitFor(async () => (await kept(second)).length === two.length - 1, 3000);
  const one = await kept(second);
  check('studio: the intro\'s song opened anew and edited is kept apart; "recent songs" opens the one before and deletes the other',
        !fresh.includes('  04  D-3 05') && two.length === afterReload.length + 1 && two[0].current && back === edited &&
        one.length === two.length - 1 && one.every((song) => song.id !== two[0].id),
        `${two.length} then ${one.length} kept`);

  // At most 20: the oldest go.
  for (let i = 0; i < 21; i++) {
    await second.click('#intro-song');
    await editText(second, 'macros.txt', 'E2 0A 00', 'E2 0B 00');
    await second.evaluate(() => window.zelvoTest.flushKeep());
  }
  const many = await kept(second);
  check('studio: "recent songs" keeps the 20 edited last', many.length === 20 && many[0].current &&
        (await second.evaluate(() => document.querySelectorAll('#recent li').length)) === 20, `${many.length} kept`);

  // A full store is said plainly where the song is edited.
  await second.evaluate(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('the quota is used up', 'QuotaExceededError'); };
  });
  await editText(second, 'macros.txt', 'E2 0B 00', 'E2 0C 00');
  await second.evaluate(() => window.zelvoTest.flushKeep());
  const said = await second.evaluate(() => window.zelvoTest.kept());
  check('studio: a full store is said plainly', said.startsWith('NOT KEPT: the browser\'s storage for this page is full'), said);
  await second.close();
}

module.exports = {testStudio};

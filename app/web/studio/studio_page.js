// The studio page's script, bundled with CodeMirror into studio-page.js at build time: an editor per text
// of the song, a rebuild in the wasm (studio.js) after a short pause in typing, the text library's
// messages shown where they point, and the song played from a step through the page's Web Audio ring
// (web_audio.js).
import {EditorState} from '@codemirror/state';
import {EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap, indentWithTab} from '@codemirror/commands';
import {highlightSelectionMatches, search, searchKeymap} from '@codemirror/search';
import {HighlightStyle, StreamLanguage, syntaxHighlighting} from '@codemirror/language';
import {forEachDiagnostic, lintGutter, setDiagnostics} from '@codemirror/lint';
import {tags} from '@lezer/highlight';

const kTexts = ['sequence.txt', 'patterns.txt', 'macros.txt', 'layout.txt'];
const kRebuildPause = 100;   // ms without typing before the song is rebuilt

// ---- Highlighting: comments, the files' keywords, notes, the instrument after a note, effects and hex bytes.
const kKeywords = new Set(['pattern', 'frequency-macro', 'volume-macro', 'sample', 'wavetable', 'wavetables', 'table',
  'wavetable-offset', 'bytes', 'fill', 'after-end', 'offset', 'extra', 'tail', 'end']);
const songText = StreamLanguage.define({
  name: 'fc14text',
  startState: () => ({afterNote: false}),
  token(stream, state) {
    if (stream.sol()) state.afterNote = false;
    if (stream.eatSpace()) return null;
    if (stream.match('#')) {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.match(/^(?:[A-G][-#][0-9]|---)(?=\s|$)/)) {
      state.afterNote = true;
      return stream.current() === '---' ? 'meta' : 'keyword';
    }
    if (state.afterNote && stream.match(/^(?:[0-9A-Fa-f]{2}|\.\.)(?=\s|$)/)) {
      state.afterNote = false;
      return 'variableName';
    }
    if (stream.match(/^P(?:[+-][0-9]+|0)(?=\s|$)/)) return 'operator';
    if (stream.match(/^\$[0-9A-Fa-f]{2}(?=\s|$)/) || stream.match(/^[0-9A-Fa-f]{2}(?=\s|$)/)) return 'number';
    if (stream.match(/^[A-Za-z][\w-]*/)) return kKeywords.has(stream.current()) ? 'typeName' : null;
    // Anything else goes whole up to the next space, so that no part of a longer word looks like a byte.
    stream.match(/^[^\s#]+/) || stream.next();
    return null;
  },
});
const songColours = HighlightStyle.define([
  {tag: tags.comment, color: '#8a9aa8'},
  {tag: tags.keyword, color: '#9cf', fontWeight: 'bold'},
  {tag: tags.meta, color: '#7a8a99'},
  {tag: tags.variableName, color: '#fc9'},
  {tag: tags.operator, color: '#f9c'},
  {tag: tags.number, color: '#9e9'},
  {tag: tags.typeName, color: '#dd9'},
]);
const darkTheme = EditorView.theme({
  '&': {color: '#d8dde2', backgroundColor: '#0a0d10', maxHeight: '24em'},
  '.cm-scroller': {fontFamily: 'monospace', overflow: 'auto'},
  '.cm-content': {caretColor: '#fff'},
  '.cm-gutters': {backgroundColor: '#101418', color: '#9aa6b2', border: 'none'},
  '.cm-activeLine': {backgroundColor: '#17202a'},
  '.cm-activeLineGutter': {backgroundColor: '#17202a'},
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground': {backgroundColor: '#2a3a4c'},
  '.cm-panels': {backgroundColor: '#101418', color: '#d8dde2'},
  '.cm-tooltip': {backgroundColor: '#17202a', color: '#d8dde2'},
}, {dark: true});

// ---- The page.
const $ = (id) => document.getElementById(id);
const message = $('message');
let ready = false;
let modulePointer = 0;
let moduleBytes = new Uint8Array(0);
let diagnostics = [];
const editors = new Map();     // file name -> EditorView
const waveforms = new Map();   // file name -> Uint8Array
const blocks = [];             // for tests: the song frame and mute mask of every block handed to Web Audio
let builds = 0;                // rebuilds run, for tests
const buildTimes = [];         // ms per rebuild, for the benchmark

window.zelvoStudioPage = {
  blockHanded(frame, muteMask) { blocks.push({frame, muteMask}); },
};

const heap = () => new Uint8Array(window.wasmMemory.buffer);
function cString(pointer) {
  const bytes = heap();
  let end = pointer;
  while (bytes[end] !== 0) end++;
  return new TextDecoder().decode(bytes.subarray(pointer, end));
}
// Calls `action` with `bytes` (and more) copied into the wasm's memory, freed afterwards.
function withBytes(list, action) {
  const pointers = list.map((bytes) => {
    const at = Module._malloc(Math.max(1, bytes.length));
    heap().set(bytes, at);
    return at;
  });
  try {
    return action(...pointers);
  } finally {
    for (const at of pointers) Module._free(at);
  }
}
const encoder = new TextEncoder();
function sendFile(name, bytes) {
  withBytes([encoder.encode(name + '\0'), bytes], (nameAt, at) => Module._zelvo_studio_set_file(nameAt, at, bytes.length));
}

// The song's files as the wasm holds them.
function wasmFiles() {
  const out = new Map();
  const count = Module._zelvo_studio_file_count();
  for (let i = 0; i < count; i++) {
    const at = Module._zelvo_studio_file_data(i);
    const size = Module._zelvo_studio_file_size(i);
    out.set(cString(Module._zelvo_studio_file_name(i)), heap().slice(at, at + size));
  }
  return out;
}

// The text library's message "patterns.txt:12:7: expected ..." as {file, line, column, message}.
function parseProblem(text) {
  const found = /^([^:\s]+):(\d+):(\d+): (.*)$/s.exec(text);
  if (!found) return {file: '', line: 0, column: 0, message: text};
  return {file: found[1], line: Number(found[2]), column: Number(found[3]), message: found[4]};
}

function showDiagnostics() {
  for (const [name, view] of editors) {
    const doc = view.state.doc;
    const marks = diagnostics.filter((d) => d.file === name).map((d) => {
      const line = doc.line(Math.min(Math.max(1, d.line), doc.lines));
      const from = Math.min(line.to, line.from + Math.max(0, d.column - 1));
      const word = /^\S*/.exec(doc.sliceString(from, line.to))[0].length;
      return {from, to: from + word, severity: 'error', message: d.message};
    });
    view.dispatch(setDiagnostics(view.state, marks));
  }
  const list = $('problems');
  list.textContent = '';
  for (const d of diagnostics) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.textContent = d.file ? `${d.file}:${d.line}:${d.column}: ${d.message}` : d.message;
    button.addEventListener('click', () => goTo(d));
    item.append(button);
    list.append(item);
  }
  $('status').textContent = diagnostics.length ? 'the song does not build: the last good one plays on' :
    `built: ${moduleBytes.length} bytes`;
}

function goTo(d) {
  const view = editors.get(d.file);
  if (!view) return;
  const line = view.state.doc.line(Math.min(Math.max(1, d.line), view.state.doc.lines));
  const at = Math.min(line.to, line.from + Math.max(0, d.column - 1));
  view.dispatch({selection: {anchor: at}, scrollIntoView: true});
  view.focus();
}

// Builds the song from the files in the wasm; a module that builds plays in the last good one's place.
function rebuild() {
  const began = performance.now();
  const ok = Module._zelvo_studio_build() === 1;
  buildTimes.push(performance.now() - began);
  builds++;
  if (ok) {
    modulePointer = Module._zelvo_studio_module();
    moduleBytes = heap().slice(modulePointer, modulePointer + Module._zelvo_studio_module_size());
    diagnostics = [];
    $('steps').max = String(Math.max(0, Module._zelvo_studio_sequence_length() - 1));
  } else {
    diagnostics = [parseProblem(cString(Module._zelvo_studio_problem()))];
  }
  showDiagnostics();
  return ok;
}

// Edits are sent to the wasm as they come; the rebuild waits for a pause in typing.
let rebuildTimer = 0;
function edited(name, text) {
  sendFile(name, encoder.encode(text));
  clearTimeout(rebuildTimer);
  rebuildTimer = setTimeout(rebuild, kRebuildPause);
  keepSoon();
}

// ---- Keeping: every song edited is kept in the browser (IndexedDB) shortly after each change; the last
// 20 are listed under "recent songs", and the page opens with the one edited last.
const kKeepPause = 300;    // ms after a change: well within a second
const kRecentSongs = 20;
let keptId = null;         // the kept record of the song being edited; null until it is first kept
let keepTimer = 0;
let keeping = Promise.resolve();
let database = null;

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}
function openDatabase() {
  if (!database) {
    database = new Promise((resolve, reject) => {
      if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
      const r = indexedDB.open('zelvo-studio', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('songs', {keyPath: 'id', autoIncrement: true});
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('another tab holds an older version of the store'));
    });
  }
  return database;
}
// One transaction on the songs; resolves once it is committed.
async function songs(mode, work) {
  const db = await openDatabase();
  const transaction = db.transaction('songs', mode);
  const result = work(transaction.objectStore('songs'));
  await new Promise((resolve, reject) => {
    transaction.oncomplete = resolve;
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error || new Error('the transaction was aborted'));
  });
  return result instanceof IDBRequest ? result.result : result;
}
const kept = $('kept');
function keepFailed(error) {
  const name = (error && error.name) || '';
  kept.textContent = name === 'QuotaExceededError' ?
    'NOT KEPT: the browser\'s storage for this page is full; download the texts to keep this song' :
    `NOT KEPT: the song could not be kept in this browser (${(error && error.message) || error})`;
}

function keepSoon() {
  clearTimeout(keepTimer);
  keepTimer = setTimeout(keepNow, kKeepPause);
}
// Writes the song being edited (its texts and waveform files) and drops the oldest beyond the 20.
function keepNow() {
  clearTimeout(keepTimer);
  keepTimer = 0;
  const record = {name: songName, saved: Date.now(), files: songFiles()};
  if (keptId !== null) record.id = keptId;
  keeping = keeping.then(async () => {
    try {
      keptId = await songs('readwrite', (store) => store.put(record));
      const all = await listKept();
      if (all.length > kRecentSongs) await songs('readwrite', (store) => all.slice(kRecentSongs).forEach((song) => store.delete(song.id)));
      kept.textContent = `kept in this browser at ${new Date(record.saved).toLocaleTimeString()}`;
    } catch (error) {
      keepFailed(error);
    }
    await showRecent();
  });
  return keeping;
}
// The kept songs, the one edited last first.
async function listKept() {
  const all = await songs('readonly', (store) => store.getAll());
  return all.sort((a, b) => b.saved - a.saved || b.id - a.id);
}
async function showRecent() {
  const list = $('recent');
  let all = [];
  try {
    all = await listKept();
  } catch (error) {
    keepFailed(error);
  }
  list.textContent = '';
  for (const song of all) {
    const item = document.createElement('li');
    const open = document.createElement('button');
    open.textContent = `${song.name}, ${new Date(song.saved).toLocaleString()}`;
    if (song.id === keptId) item.setAttribute('aria-current', 'true');
    open.addEventListener('click', () => openKept(song));
    const remove = document.createElement('button');
    remove.textContent = 'delete';
    remove.setAttribute('aria-label', `delete ${song.name}, ${new Date(song.saved).toLocaleString()}`);
    remove.addEventListener('click', async () => {
      try {
        await songs('readwrite', (store) => store.delete(song.id));
        if (song.id === keptId) keptId = null;   // still open: kept anew at its next change
      } catch (error) {
        keepFailed(error);
      }
      await showRecent();
    });
    item.append(open, ' ', remove);
    list.append(item);
  }
}
// Opens a kept song: its files replace the song being edited (which is kept already).
async function openKept(song) {
  await flushKeep();
  Module._zelvo_studio_clear_files();
  for (const [name, bytes] of Object.entries(song.files)) sendFile(name, bytes);
  songName = song.name;
  keptId = song.id;
  message.textContent = '';
  showFiles();
  rebuild();
  await showRecent();
}
// A change not yet written is written now.
function flushKeep() {
  return keepTimer ? keepNow() : keeping;
}
window.addEventListener('pagehide', () => { if (keepTimer) keepNow(); });

// ---- Sharing: a link whose fragment holds the whole song (its texts and waveform files, packed and
// gzipped by the browser's CompressionStream, in base64url). Opening one makes it a new kept song; a
// damaged, foreign or oversized fragment is refused with a message and the song being edited stays. What a
// link carries is only ever read as a song's files.
const kLinkPrefix = '#song=';
const kLinkMagic = 'ZFC1';
const kMaxFragment = 1 << 20;       // characters
const kMaxLinkSong = 4 << 20;       // bytes, unpacked
const kLinkName = /^(?:(?:sequence|patterns|macros|layout)\.txt|samples\/[\w.-]{1,80}\.(?:wav|raw))$/;

// magic, then per file: u16 name length, name, u32 length, bytes.
function packFiles(files) {
  const entries = Object.entries(files).map(([name, bytes]) => [encoder.encode(name), bytes]);
  const size = entries.reduce((n, [name, bytes]) => n + 6 + name.length + bytes.length, kLinkMagic.length);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  out.set(encoder.encode(kLinkMagic));
  let at = kLinkMagic.length;
  for (const [name, bytes] of entries) {
    view.setUint16(at, name.length, true);
    out.set(name, at + 2);
    at += 2 + name.length;
    view.setUint32(at, bytes.length, true);
    out.set(bytes, at + 4);
    at += 4 + bytes.length;
  }
  return out;
}
// The files of a packed song; throws a message for anything else.
function unpackFiles(bytes) {
  const foreign = 'the link does not hold a song of this studio';
  if (bytes.length < 4 || new TextDecoder().decode(bytes.subarray(0, 4)) !== kLinkMagic) throw new Error(foreign);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const strict = new TextDecoder('utf-8', {fatal: true});
  const files = {};
  let at = 4;
  while (at < bytes.length) {
    if (at + 2 > bytes.length) throw new Error(foreign);
    const nameLength = view.getUint16(at, true);
    if (at + 2 + nameLength + 4 > bytes.length) throw new Error(foreign);
    const name = strict.decode(bytes.subarray(at + 2, at + 2 + nameLength));
    at += 2 + nameLength;
    const length = view.getUint32(at, true);
    if (at + 4 + length > bytes.length || !kLinkName.test(name) || name in files) throw new Error(foreign);
    files[name] = bytes.slice(at + 4, at + 4 + length);
    at += 4 + length;
  }
  for (const name of kTexts) {
    if (!(name in files)) throw new Error(foreign);
    strict.decode(files[name]);   // a text that is not UTF-8 is no text of ours
  }
  return files;
}

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('the link is damaged (it holds characters no song link has)');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}
async function gzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
// Unpacks at most `limit` bytes; throws past it or on a damaged stream.
async function gunzip(bytes, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip')).getReader();
  const chunks = [];
  let total = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) throw new Error(`the link's song is too large (over ${limit} bytes unpacked)`);
      chunks.push(value);
    }
  } catch (error) {
    reader.cancel().catch(() => {});
    throw /too large/.test(error.message) ? error : new Error('the link is damaged (its song does not unpack)');
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

async function songLink() {
  return location.origin + location.pathname + kLinkPrefix + toBase64Url(await gzip(packFiles(songFiles())));
}
$('copy-link').addEventListener('click', async () => {
  const link = await songLink();
  $('link').value = link;
  try {
    await navigator.clipboard.writeText(link);
    message.textContent = 'the link is copied';
  } catch (error) {
    message.textContent = 'the link is in the field below: copy it from there';
  }
});

// Opens the song of a link's fragment as a new song; false (with the reason shown) when it holds none.
async function openLink(fragment) {
  let files;
  try {
    if (fragment.length > kMaxFragment) throw new Error(`the link is too long (${fragment.length} characters, at most ${kMaxFragment})`);
    files = unpackFiles(await gunzip(fromBase64Url(fragment.slice(kLinkPrefix.length)), kMaxLinkSong));
  } catch (error) {
    message.textContent = `${error.message}: its song is not opened`;
    return false;
  }
  await flushKeep();
  Module._zelvo_studio_clear_files();
  for (const [name, bytes] of Object.entries(files)) sendFile(name, bytes);
  songName = 'linked_song';
  keptId = null;
  message.textContent = '';
  showFiles();
  rebuild();
  await keepNow();
  return true;
}
// Once taken, the fragment leaves the address: a reload opens the kept song, not a second copy.
async function openLinkOfAddress() {
  if (!location.hash.startsWith(kLinkPrefix)) return false;
  const fragment = location.hash;
  window.history.replaceState(null, '', location.pathname + location.search);
  return openLink(fragment);
}
window.addEventListener('hashchange', () => { if (ready) openLinkOfAddress(); });

function makeEditor(name, text) {
  const section = document.createElement('section');
  section.className = 'file';
  const heading = document.createElement('h3');
  heading.textContent = name;
  heading.id = 'file-' + name.replace(/\W/g, '-');
  section.append(heading);
  $('editors').append(section);
  const view = new EditorView({
    parent: section,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), highlightActiveLine(),
        highlightSelectionMatches(), search({top: true}), lintGutter(),
        keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, indentWithTab]),
        songText, syntaxHighlighting(songColours), darkTheme,
        // Named by its file; tabindex 0 tells checkers too that the scrolled text takes the focus.
        EditorView.contentAttributes.of({'aria-label': name, tabindex: '0'}),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) edited(name, update.state.doc.toString());
        }),
      ],
    }),
  });
  editors.set(name, view);
}

// Shows the wasm's files: an editor per text, a line per waveform file.
function showFiles() {
  $('editors').textContent = '';
  editors.clear();
  waveforms.clear();
  const files = wasmFiles();
  const decoder = new TextDecoder();
  for (const name of kTexts) makeEditor(name, decoder.decode(files.get(name) || new Uint8Array(0)));
  const list = $('waveforms');
  list.textContent = '';
  for (const [name, bytes] of files) {
    if (kTexts.includes(name)) continue;
    waveforms.set(name, bytes);
    const item = document.createElement('li');
    item.textContent = `${name} (${bytes.length} bytes)`;
    list.append(item);
  }
}

// ---- Exports: the last good module, and the text form as a zip of a folder named after the song.
let songName = 'zelvo_song';

function download(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A zip of the files as they stand (stored, not compressed: the files are small, and any unzip takes it).
function zip(files) {
  const parts = [];
  const central = [];
  let offset = 0;
  const header = (size, fields) => {
    const bytes = new Uint8Array(size);
    const view = new DataView(bytes.buffer);
    let at = 0;
    for (const [width, value] of fields) {
      if (width === 4) view.setUint32(at, value, true); else view.setUint16(at, value, true);
      at += width;
    }
    return bytes;
  };
  for (const [name, data] of files) {
    const nameBytes = encoder.encode(name);
    const crc = crc32(data);
    // Version 2.0, names in UTF-8, stored, 1980-01-01 00:00.
    const common = [[2, 20], [2, 0x0800], [2, 0], [2, 0], [2, 0x21], [4, crc], [4, data.length], [4, data.length], [2, nameBytes.length], [2, 0]];
    const local = header(30, [[4, 0x04034b50], ...common]);
    parts.push(local, nameBytes, data);
    central.push(header(46, [[4, 0x02014b50], [2, 20], ...common, [2, 0], [2, 0], [2, 0], [4, 0], [4, offset]]), nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const centralSize = central.reduce((n, part) => n + part.length, 0);
  const end = header(22, [[4, 0x06054b50], [2, 0], [2, 0], [2, files.length], [2, files.length], [4, centralSize], [4, offset], [2, 0]]);
  return new Blob([...parts, ...central, end]);
}

// The song's files as the editors and the waveform list hold them, the texts first.
function songFiles() {
  const out = {};
  for (const name of kTexts) out[name] = encoder.encode(editors.get(name).state.doc.toString());
  for (const [name, bytes] of waveforms) out[name] = bytes;
  return out;
}
function currentFiles() {
  return Object.entries(songFiles()).map(([name, bytes]) => [`${songName}/${name}`, bytes]);
}

$('export-module').addEventListener('click', () => download(moduleBytes, `${songName}.fc14`, 'application/octet-stream'));
$('export-texts').addEventListener('click', () => download(zip(currentFiles()), `${songName}.zip`, 'application/zip'));

// ---- Opening: the intro's song, or a module taken apart into its text form.
// A song opened anew is kept as a new song once it is changed; the one edited before stays as it was kept.
async function openIntroSong() {
  await flushKeep();
  keptId = null;
  kept.textContent = '';
  songName = 'zelvo_song';
  Module._zelvo_studio_open_intro_song();
  showFiles();
  rebuild();
  await showRecent();
}

async function openModule(file) {
  if (!file) return false;
  // A file larger than any module is not even read: the program says why from its size alone.
  const bytes = file.size > Module._zelvo_studio_largest_module() ? null : new Uint8Array(await file.arrayBuffer());
  const ok = bytes === null
    ? Module._zelvo_studio_decompile(0, file.size) === 1
    : withBytes([bytes], (at) => Module._zelvo_studio_decompile(at, bytes.length)) === 1;
  if (!ok) {
    message.textContent = `${file.name}: ${cString(Module._zelvo_studio_problem())}`;
    return false;
  }
  await flushKeep();
  keptId = null;
  kept.textContent = '';
  message.textContent = '';
  songName = file.name.replace(/\.[^.]*$/, '').replace(/[^\w.-]+/g, '_').replace(/^\.+/, '') || 'song';
  showFiles();
  rebuild();
  await showRecent();
  return true;
}

// ---- Playing.
const playing = () => ready && Module._zelvo_studio_playing() === 1;
async function startAudio() {
  try {
    if (!(await window.zelvoAudio.start())) message.textContent = 'no sound: ' + window.zelvoAudio.reason;
  } catch (error) {
    message.textContent = 'no sound: ' + error;
  }
}
async function playStep(step) {
  await startAudio();
  const ok = Module._zelvo_studio_play_step(step) === 1;
  showTransport();
  return ok;
}
async function togglePlay() {
  if (playing()) {
    Module._zelvo_studio_pause();
  } else {
    await startAudio();
    Module._zelvo_studio_play();
  }
  showTransport();
}
function showTransport() {
  $('play').textContent = playing() ? 'pause' : 'play';
}

let lastWhere = '';
function show() {
  if (ready) {
    const where = `step ${Module._zelvo_studio_heard_step()} of ${Module._zelvo_studio_sequence_length()}, row ${Module._zelvo_studio_heard_row()}`;
    if (where !== lastWhere) $('where').textContent = lastWhere = where;
  }
  requestAnimationFrame(show);
}

$('play').addEventListener('click', togglePlay);
$('play-step').addEventListener('click', () => playStep(Number($('steps').value) || 0));
$('intro-song').addEventListener('click', openIntroSong);
$('file').addEventListener('change', (e) => openModule(e.target.files[0]));
const drop = $('drop');
drop.addEventListener('dragover', (e) => {
  e.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  openModule(e.dataTransfer.files[0]);
});

window.Module = {
  // The song edited last, as it was kept; the intro's song when none is kept (or the store cannot be read).
  async onRuntimeInitialized() {
    let last = null;
    try {
      last = (await listKept())[0] || null;
    } catch (error) {
      keepFailed(error);
    }
    if (last) await openKept(last); else await openIntroSong();
    await openLinkOfAddress();
    ready = true;
    requestAnimationFrame(show);
  },
};

// Offline after one visit: the service worker keeps the built files.
if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('offline.js').catch(() => {});
}

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
};

// For tests.
window.zelvoTest = {
  ready: () => ready,
  capturedPcm: () => window.zelvoAudio.capturedPcm(),
  blocks: () => blocks.slice(),
  message: () => message.textContent,
  playing,
  builds: () => builds,
  studioFiles() {
    const out = {};
    for (const [name, view] of editors) out[name] = view.state.doc.toString();
    for (const [name, bytes] of waveforms) out[name] = bytes.slice();
    return out;
  },
  studioModule: () => moduleBytes.slice(),
  studioDiagnostics: () => diagnostics.map((d) => ({...d})),
  // What the editors mark: per file, each lint mark's line, column, length and message.
  studioMarks() {
    const out = {};
    for (const [name, view] of editors) {
      const marks = [];
      forEachDiagnostic(view.state, (d, from, to) => {
        const line = view.state.doc.lineAt(from);
        marks.push({line: line.number, column: from - line.from + 1, length: to - from, message: d.message});
      });
      out[name] = marks;
    }
    return out;
  },
  studioPlay: (step) => playStep(step),
  // Replaces the text of an editor as typing would (one transaction, undoable).
  studioEdit(name, from, to, insert) {
    const view = editors.get(name);
    view.dispatch({changes: {from, to, insert}, userEvent: 'input.type'});
  },
  buildTiming: () => ({builds: buildTimes.length, median: median(buildTimes)}),
  kept: () => kept.textContent,
  studioLink: () => songLink(),
  keptSongs: () => listKept().then((all) => all.map((song) => ({id: song.id, name: song.name, current: song.id === keptId}))),
  flushKeep: () => flushKeep(),
  openModuleBytes: (array, name) => openModule(new File([new Uint8Array(array)], name)),
};

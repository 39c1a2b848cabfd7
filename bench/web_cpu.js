// The intro page's cost to the machine as the web tests' browser sees it: Debian's headless Chromium
// without a GPU (WebGL in software), the page opened at a view size, the intro started, and once the music
// has begun the CPU time of all the browser's processes (the browser, its GPU process, the page's
// renderer, the utilities) summed over a window of seconds, from /proc/PID/stat before and after.
// Prints per view the share of one core in all and per kind of process, and the frames shown.
// Usage: node web_cpu.js BASE_URL [SECONDS] [WIDTHxHEIGHT ...] (default 10 s, 800x600 and 1920x1080).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [baseUrl, secondsArg, ...viewArgs] = process.argv.slice(2);
const seconds = Number(secondsArg || 10);
const views = (viewArgs.length ? viewArgs : ['800x600', '1920x1080']).map((v) => v.split('x').map(Number));
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The process and all its descendants: pid -> {ticks (user + system), kind}.
function processTree(root) {
  const children = new Map();
  const stats = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command name may hold blanks and brackets: the fields after it start after its last ')'.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      const ticks = Number(fields[11]) + Number(fields[12]);
      const command = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      const type = /--type=([\w-]+)/.exec(command);
      stats.set(Number(name), {ticks, kind: type ? type[1] : 'browser'});
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (error) {
      // A process that ended while it was read.
    }
  }
  const tree = new Map();
  const walk = (pid) => {
    if (stats.has(pid)) tree.set(pid, stats.get(pid));
    for (const child of children.get(pid) || []) walk(child);
  };
  walk(root);
  return tree;
}

async function measure(browser, width, height) {
  const page = await browser.newPage();
  await page.setViewport({width, height});
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForFunction(() => window.zelvoTest && window.zelvoTest.ready(), {timeout: 10000});
  await page.click('#overlay');
  // The music has begun once a sample that is not silence went to Web Audio; 5 s more to settle (a fresh
  // browser finishes its own start in them).
  await page.waitForFunction(() => window.zelvoAudio.capturedPcm().some((s) => s !== 0), {timeout: 20000, polling: 200});
  await sleep(5000);
  const root = browser.process().pid;
  const before = processTree(root);
  const framesBefore = await page.evaluate(() => window.zelvoTest.framesShown());
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = processTree(root);
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  const frames = (await page.evaluate(() => window.zelvoTest.framesShown())) - framesBefore;
  const kind = await page.evaluate(() => window.zelvoTest.screenKind());
  await page.close();
  const byKind = new Map();
  let total = 0;
  for (const [pid, now] of after) {
    const ticks = now.ticks - (before.has(pid) ? before.get(pid).ticks : 0);
    total += ticks;
    byKind.set(now.kind, (byKind.get(now.kind) || 0) + ticks);
  }
  const percent = (ticks) => (100 * ticks / ticksPerSecond / elapsed).toFixed(1);
  const parts = [...byKind].filter(([, t]) => t > 0).map(([k, t]) => `${k} ${percent(t)} %`).join(', ');
  console.log(`${width}x${height}: ${percent(total)} % of a core in all (${parts}); ${frames} frames shown through ${kind} in ${elapsed.toFixed(1)} s`);
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-chromium-'));
  // As the web tests launch it.
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`],
  });
  try {
    for (const [width, height] of views) await measure(browser, width, height);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
})();

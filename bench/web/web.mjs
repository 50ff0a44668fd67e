// The web build's benchmark (not a test): what a phone downloads, the time
// from opening the page to the first drawn main menu, and "GamePlay" in
// flight at 1280 x 720 (frames a second, and the program's CPU time per
// frame). Run by tools/web/bench.sh, which serves build/web and passes
// UPDRAFT_WEB_URL, UPDRAFT_WEB_TEST (where puppeteer-core is installed) and
// UPDRAFT_WEB_DIR (the site folder).
import { createRequire } from 'node:module';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const require = createRequire(join(process.env.UPDRAFT_WEB_TEST, 'package.json'));
const puppeteer = require('puppeteer-core');
const base = process.env.UPDRAFT_WEB_URL;
const site = process.env.UPDRAFT_WEB_DIR;

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };

// 1. Every file of the site is what the service worker fetches on a first visit.
let raw = 0, gz = 0;
const rows = [];
for (const name of readdirSync(site).sort()) {
  const path = join(site, name);
  if (!statSync(path).isFile()) continue;
  const bytes = readFileSync(path);
  const z = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length; gz += z;
  rows.push(`    ${name.padEnd(24)} ${(bytes.length / 1024).toFixed(0).padStart(7)} KiB  gzip ${(z / 1024).toFixed(0).padStart(6)} KiB`);
}
console.log('download (every file of build/web):');
console.log(rows.join('\n'));
console.log(`  total ${(raw / 1048576).toFixed(2)} MiB, gzip -9 ${(gz / 1048576).toFixed(2)} MiB (goal <= 6 MB)`);

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'],
});

// Marks, in the page's own clock (0 = navigation start), when the trace
// says a scene loaded and when the next frame after it was drawn.
function markScenes() {
  window.__scenes = {};
  const log = console.log;
  console.log = function (...args) {
    const line = String(args[0]);
    const m = /^trace .*"kind":"scene","name":"([^"]+)"/.exec(line);
    if (m && !window.__scenes[m[1]]) {
      const name = m[1];
      window.__scenes[name] = { loaded: performance.now() };
      requestAnimationFrame(() => requestAnimationFrame(() => {
        window.__scenes[name].drawn = performance.now();
      }));
    }
    return log.apply(console, args);
  };
}

async function waitFor(page, fn, ms) {
  await page.waitForFunction(fn, { timeout: ms, polling: 50 });
}

// 2. Opening the page (a first visit, nothing cached) to the main menu on
// the screen: the splash holds for its second, then the menu.
const loads = [];
for (let i = 0; i < 5; i++) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 915, height: 412, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(markScenes);
  await page.goto(base + 'index.html?script=web/menu.script&trace=1&realtime=1');
  await waitFor(page, () => window.__scenes?.MainMenu?.drawn, 30000);
  loads.push(await page.evaluate(() => ({
    splash: window.__scenes.Splash.drawn, menu: window.__scenes.MainMenu.drawn })));
  await context.close();
}
console.log('page open to first drawn frame (ms, median of 5): ' + median(loads.map((l) => l.splash)).toFixed(0));
console.log('page open to first drawn main menu (ms, median of 5): ' + median(loads.map((l) => l.menu)).toFixed(0) +
  ' (goal <= 3000; the splash holds for 1.1 s of it)');

// 3. Level 20 in flight at 1280 x 720: the browser's frame rate (intervals
// between animation frames) and the CPU time of each of the program's frames
// (Emscripten's main loop calls Module.preMainLoop/postMainLoop around it).
// Twice: at the quality a fresh install plays (low: the main menu applies the
// stored setting) and at high (a run that starts in the level keeps the
// engine's default).
async function flight(script, label) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(markScenes);
  await page.goto(base + 'index.html?script=' + script + '&trace=1&realtime=1');
  await waitFor(page, () => window.Module?.calledRun, 60000);
  // The climb-out takes 21 s of game time; measure the 20 s after it.
  await new Promise((r) => setTimeout(r, 23000));
  const m = await page.evaluate(() => new Promise((done) => {
    const cpu = [], gaps = [];
    let t0 = 0, last = 0;
    Module.preMainLoop = () => { t0 = performance.now(); };
    Module.postMainLoop = () => { cpu.push(performance.now() - t0); };
    const end = performance.now() + 20000;
    const tick = (t) => {
      if (last) gaps.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(tick); else done({ cpu, gaps });
    };
    requestAnimationFrame(tick);
  }));
  const fps = 1000 / median(m.gaps);
  console.log(`GamePlay level 20 in flight, 1280x720, ${label}, software WebGL2: ${fps.toFixed(1)} fps median ` +
    `(${m.gaps.length} frames; p90 frame ${pct(m.gaps, 0.9).toFixed(1)} ms) (goal >= 30)`);
  console.log(`  program CPU per frame (ms): p50 ${median(m.cpu).toFixed(2)}  p90 ${pct(m.cpu, 0.9).toFixed(2)}  ` +
    `p99 ${pct(m.cpu, 0.99).toFixed(2)}`);
  await context.close();
}
await flight('web/flight-low.script', 'quality low (a fresh install)');
await flight('web/flight.script', 'quality high');
await browser.close();

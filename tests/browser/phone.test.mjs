// The web build played in Debian's Chromium as a phone: a landscape phone
// screen with touch and a device pixel ratio of 3, WebGL2 on the software
// renderer. Run by tests/browser/run.sh, which serves build/web (and the
// tests' scripts beside it) and passes the address in UPDRAFT_WEB_URL.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { readPng } from './png.mjs';

const require = createRequire(join(process.env.UPDRAFT_WEB_TEST, 'package.json'));
const puppeteer = require('puppeteer-core');

const base = process.env.UPDRAFT_WEB_URL;
const shots = join(process.env.UPDRAFT_WEB_TEST, 'shots');
mkdirSync(shots, { recursive: true });
const phone = { width: 915, height: 412, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  isLandscape: true };

let browser;
before(async () => {
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'],
  });
});
after(async () => { await browser?.close(); });

// A page in a browser context of its own (its own IndexedDB: a fresh
// install), as a phone, with every console line and page error kept.
async function phonePage(context) {
  const page = await (context ?? await browser.createBrowserContext()).newPage();
  await page.setViewport(phone);
  const seen = { errors: [], traces: [], lines: [] };
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') seen.errors.push(text);
    if (text.startsWith('trace ')) seen.traces.push(JSON.parse(text.slice(6)));
    else seen.lines.push(text);
  });
  page.on('pageerror', (e) => seen.errors.push('page error: ' + e.message));
  page.on('requestfailed', (r) => seen.errors.push('request failed: ' + r.url()));
  return { page, seen };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, check, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

// The player's game: the page is up once the loading screen is gone.
async function openGame(p) {
  await p.page.goto(base + 'index.html', { waitUntil: 'load' });
  await p.page.waitForSelector('#loading.hidden', { timeout: 30000 });
}

// Plays a script through the page and returns its trace once the end record
// is there.
// `query` adds page options, such as '&realtime=1' for a script whose input
// comes from the browser at its own pace (the motion sensor).
async function playScript(p, name, ms = 90000, query = '') {
  await p.page.goto(base + 'index.html?script=' + name + '&trace=1' + query, { waitUntil: 'load' });
  await until('the end of ' + name, () => p.seen.traces.find((r) => r.kind === 'end'), ms);
  return p.seen.traces;
}

function failedExpects(traces) {
  return traces.filter((r) => r.kind === 'expect' && !r.ok).map((r) => JSON.stringify(r));
}

// A canvas point (1080 units tall, origin at the centre, y up) in CSS pixels.
function toScreen([x, y]) {
  const k = phone.height / 1080;
  return { x: phone.width / 2 + x * k, y: phone.height / 2 - y * k };
}

async function touch(page, points) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
    touchPoints: [{ ...points[0], id: 1 }] });
  for (const at of points.slice(1)) {
    await sleep(40);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: [{ ...at, id: 1 }] });
  }
  await sleep(80);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
const tap = (page, rect) => touch(page, [toScreen(rect.center)]);

async function screenshot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  writeFileSync(join(shots, name + '.png'), png);
  return readPng(png);
}

// The shot shows a scene: many colours and some spread of brightness.
function assertShowsAScene(shot, name) {
  const colours = new Set();
  let sum = 0, sum2 = 0, n = 0;
  for (let y = 0; y < shot.height; y += 4)
    for (let x = 0; x < shot.width; x += 4) {
      const [r, g, b] = shot.at(x, y);
      colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      const l = 0.3 * r + 0.59 * g + 0.11 * b;
      sum += l; sum2 += l * l; n++;
    }
  const spread = Math.sqrt(sum2 / n - (sum / n) ** 2);
  assert.ok(colours.size > 40 && spread > 12,
    `${name}: looks blank (${colours.size} colours, brightness spread ${spread.toFixed(1)})`);
}

// The control is drawn where the game lays it out: at most of the points 15%
// in from its corners (clear of its label, inside a round one) the picture differs clearly from
// the points just outside its edges.
function assertDrawnAt(shot, rect, name) {
  const s = shot.width / phone.width;
  const c = toScreen(rect.center);
  const w = (rect.size[0] * phone.height) / 1080, h = (rect.size[1] * phone.height) / 1080;
  const px = (x, y) => shot.at(Math.round(x * s), Math.round(y * s));
  let hits = 0;
  const got = [];
  for (const [fx, fy] of [[-1, -1], [1, -1], [-1, 1], [1, 1]]) {
    const inside = px(c.x + fx * 0.28 * w, c.y + fy * 0.28 * h);
    const outside = px(c.x + fx * (0.5 * w + 6), c.y + fy * 0.28 * h);
    const d = Math.hypot(inside[0] - outside[0], inside[1] - outside[1], inside[2] - outside[2]);
    got.push(`(${inside.join(',')}) vs (${outside.join(',')})`);
    if (d > 40) hits++;
  }
  assert.ok(hits >= 3, `${name} is not drawn where it is laid out: ${got.join(' ')}`);
}

// The 3D view is drawn: the middle of the screen, where no control sits,
// is not one flat colour.
function assertWorldDrawn(shot, name) {
  const colours = new Set();
  for (let y = Math.round(shot.height * 0.3); y < shot.height * 0.7; y += 3)
    for (let x = Math.round(shot.width * 0.35); x < shot.width * 0.65; x += 3) {
      const [r, g, b] = shot.at(x, y);
      colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }
  assert.ok(colours.size > 20, `${name}: the 3D view is not drawn (${colours.size} colours in the middle)`);
}

let layout;
const rectOf = (target) => {
  const r = layout.get(target);
  assert.ok(r, 'no rect for ' + target);
  return r;
};

test('a fresh install plays from the splash to the main menu and into level 1 with no error', async () => {
  const p = await phonePage();
  const traces = await playScript(p, 'browser/layout.script');
  assert.deepEqual(failedExpects(traces), []);
  assert.equal(traces.at(-1).exit, 0);
  layout = new Map(traces.filter((r) => r.kind === 'dump' && r.value?.rect)
    .map((r) => [r.target, r.value.rect]));
  writeFileSync(join(shots, 'layout.json'), JSON.stringify(Object.fromEntries(layout), null, 1));
  assert.deepEqual(p.seen.errors, []);
  await p.page.close();
});

test('touch walks the menus into level 1 and wins the tutorial; a reload offline keeps the coins and the unlock', { timeout: 240000 }, async () => {
  const context = await browser.createBrowserContext();
  const p = await phonePage(context);
  await openGame(p);
  await sleep(2500); // the splash moves on to the main menu after a second
  const menu = await screenshot(p.page, 'menu');
  assertShowsAScene(menu, 'the main menu');
  assertDrawnAt(menu, rectOf('Canvas/btnPlay'), 'Play');
  assertDrawnAt(menu, rectOf('Canvas/btnFreeFlight'), 'Free flight');

  // The first touch in landscape takes the page full screen.
  await tap(p.page, rectOf('Canvas/btnPlay'));
  await sleep(2000);
  assert.ok(await p.page.evaluate(() => document.fullscreenElement !== null),
    'the first touch did not take the page full screen');
  for (const [target, settle] of [['Canvas/btnStunt', 2000],
    ['Canvas/Levels/Level1', 2300], ['@HeliSelection.Next', 6000],
    ['@MissionUI.btnCloseBriefing', 800], ['@Tutorial.EngineStart', 8000]]) {
    await tap(p.page, rectOf(target));
    await sleep(settle);
  }
  // The throttle: a finger from the foot of its track to the top.
  const throttle = rectOf('@UIController.Throttle');
  const [tx, ty] = throttle.center;
  const foot = ty - throttle.size[1] * 0.45, top = ty + throttle.size[1] * 0.6;
  await touch(p.page, Array.from({ length: 10 }, (_, i) => toScreen([tx, foot + ((top - foot) * i) / 9])));
  await sleep(4000);
  const flight = await screenshot(p.page, 'flight');
  assertShowsAScene(flight, 'level 1 in flight');
  // Checked at the end, so that a missing 3D view still lets the rest show.
  const worldCheck = () => assertWorldDrawn(flight, 'level 1 in flight');
  assertDrawnAt(flight, throttle, 'the throttle');
  assertDrawnAt(flight, rectOf('@HeliInputController.Rotate_Left'), 'the left turn button');
  assertDrawnAt(flight, rectOf('@HeliInputController.Rotate_Right'), 'the right turn button');
  // The five rings, then the reward: the game logs the level's end.
  await until('the tutorial to be won', () => p.seen.lines.some((l) => l.endsWith('] Level Complete')),
    120000);
  await sleep(1500);
  await screenshot(p.page, 'complete');
  assert.deepEqual(p.seen.errors, []);

  // Offline now: the service worker serves every file.
  await p.page.evaluate(() => navigator.serviceWorker.ready);
  await p.page.setOfflineMode(true);
  await p.page.reload({ waitUntil: 'load' });
  await p.page.waitForSelector('#loading.hidden', { timeout: 30000 });
  await sleep(1500);
  assertShowsAScene(await screenshot(p.page, 'offline'), 'the game offline');
  assert.deepEqual(p.seen.errors, []);
  await p.page.setOfflineMode(false);

  const traces = await playScript(p, 'browser/progress.script');
  assert.deepEqual(failedExpects(traces), []);
  assert.equal(traces.at(-1).exit, 0);
  const store = traces.find((r) => r.kind === 'dump' && r.what === 'store').value;
  assert.ok(store.coins > 0, 'no coins kept: ' + JSON.stringify(store));
  await context.close();
  worldCheck();
});

// Tilting the phone to one side turns the aircraft that way: the sensor
// reading reaches the game through the browser's motion events.
test('the fixed-wing aircraft turns under the phone\'s motion sensor', { timeout: 120000 }, async () => {
  const turns = {};
  for (const side of [1, -1]) {
    const p = await phonePage();
    // One canvas pixel per CSS pixel: what is tested is the sensor's way in,
    // and a frame of the software rasterizer costs a ninth of the phone's.
    await p.page.setViewport({ ...phone, deviceScaleFactor: 1 });
    const cdp = await p.page.createCDPSession();
    // The phone held in landscape (its top to the left), its right side
    // tipped down (side 1) or up (side -1) by 20 degrees: the motion sensor
    // and the orientation angles say the same.
    const tip = (20 * Math.PI) / 180;
    const g = 9.81;
    const reading = { x: 0, y: g * Math.sin(tip) * side, z: g * Math.cos(tip) };
    const sensors = [['accelerometer', reading], ['linear-acceleration', { x: 0, y: 0, z: 0 }],
      ['gyroscope', { x: 0, y: 0, z: 0 }]];
    for (const [type, xyz] of sensors) {
      await cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type });
      await cdp.send('Emulation.setSensorOverrideReadings', { type, reading: { xyz } });
    }
    await cdp.send('DeviceOrientation.setDeviceOrientationOverride',
      { alpha: 0, beta: 20 * side, gamma: 0 });
    // In real time: the browser sends its motion readings at its own pace,
    // which a script played faster than real time would outrun.
    const traces = await playScript(p, 'browser/tilt.script', 90000, '&realtime=1');
    assert.equal(traces.at(-1).exit, 0);
    const dumps = traces.filter((r) => r.kind === 'dump');
    const joy = dumps.find((r) => r.what === 'field').value;
    const [a, b] = dumps.filter((r) => r.what === 'object').map((r) => r.value.euler[1]);
    const turned = ((b - a + 540) % 360) - 180;
    turns[side] = { joy, turned };
    assert.deepEqual(p.seen.errors, []);
    await p.page.close();
  }
  assert.ok(Math.abs(turns[1].turned) > 5 && Math.abs(turns[-1].turned) > 5,
    'no turn: ' + JSON.stringify(turns));
  assert.ok(Math.sign(turns[1].turned) === -Math.sign(turns[-1].turned),
    'both tilts turn the same way: ' + JSON.stringify(turns));
  assert.ok(turns[1].turned > 0, 'tipping the right side down turns left: ' + JSON.stringify(turns));
});

// Held upright, the phone shows the rotate screen over the game; turned
// sideways, the game.
test('a phone held upright is asked to turn', { timeout: 60000 }, async () => {
  const p = await phonePage();
  await p.page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: false });
  await openGame(p);
  const rotate = () => p.page.$eval('#rotate', (e) => [getComputedStyle(e).display, e.textContent.trim()]);
  assert.deepEqual(await rotate(), ['flex', 'Rotate your phone']);
  await p.page.setViewport(phone);
  assert.equal((await rotate())[0], 'none');
  assert.deepEqual(p.seen.errors, []);
  await p.page.close();
});

// A script the page cannot play says why on the page and on the console,
// and nothing runs.
test('a bad script name or script options get a clear error', { timeout: 120000 }, async () => {
  const cases = [
    ['../../etc/passwd', 'a file name beside the page'],
    ['//example.org/x.script', 'a file name beside the page'],
    ['browser/missing.script', 'HTTP 404'],
    ['browser/bad-args.script', 'may give only --scene'],
  ];
  for (const [name, says] of cases) {
    const p = await phonePage();
    await p.page.goto(base + 'index.html?script=' + encodeURIComponent(name) + '&trace=1');
    await p.page.waitForSelector('#error:not(.hidden)', { timeout: 30000 });
    const shown = await p.page.$eval('#error', (e) => e.textContent);
    assert.ok(shown.includes(says), `${name}: the page says "${shown}"`);
    assert.ok(p.seen.errors.some((e) => e.includes(says)), `${name}: ${p.seen.errors}`);
    assert.equal(p.seen.traces.length, 0, name + ': a run started');
    await p.page.close();
  }
});

// Scenario scripts of the headless suite, played in the page's real frame
// loop, each on a fresh install.
const scenarios = ['sandbox/store.script', 'menus/settings.script', 'menus/shop_buy.script',
  'ads/level_end_ads.script', 'freeflight/freeflight_cameras.script'];
for (const name of scenarios) {
  test('scenario ' + name + ' passes in the page', { timeout: 120000 }, async () => {
    const p = await phonePage();
    const traces = await playScript(p, 'scenarios/' + name);
    assert.deepEqual(failedExpects(traces), []);
    assert.equal(traces.at(-1).exit, 0);
    assert.deepEqual(p.seen.errors, []);
    await p.page.close();
  });
}

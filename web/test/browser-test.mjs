// Plays the browser build in the system's Chromium at a phone's size, as a
// player would: opens the page, taps to start, drags to turn the ring, and
// checks what the page shows and what the game reports; then that a reload
// finds the level that the game stored.
//
//   node browser-test.mjs PAGE_DIR ASSETS_DIR [--shots DIR] [--expect FILE]
//
// PAGE_DIR is the built page (index.html, deflect.js/.wasm/.data), served here
// on 127.0.0.1. The browser is the chromium on PATH, or $CHROMIUM.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const [pageDir, assetsDir, ...rest] = process.argv.slice(2);
if (!pageDir || !assetsDir) {
  console.error('usage: node browser-test.mjs PAGE_DIR ASSETS_DIR [--shots DIR] [--expect FILE]');
  process.exit(2);
}
const option = (name) => { const i = rest.indexOf(name); return i >= 0 ? rest[i + 1] : undefined; };
const shots = option('--shots');
// The summary line of a headless run of level 1 at 206x458 with seed 1, to compare the page's with.
const expect = option('--expect') ? fs.readFileSync(option('--expect'), 'utf8').trim() : '';
if (shots) fs.mkdirSync(shots, { recursive: true });

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim(); } catch {}
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

// The page's files, with the types a browser wants (wasm streams only as application/wasm).
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://page').pathname).replace(/^\/$/, '/index.html');
  const file = path.join(path.resolve(pageDir), path.normalize(name));
  if (!file.startsWith(path.resolve(pageDir))) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

// The course's colours, as the scenes name them: bullets, shields and turrets come in these.
const colours = fs.readdirSync(path.join(assetsDir, 'colors')).filter((f) => f.endsWith('.json')).map((f) => {
  const c = JSON.parse(fs.readFileSync(path.join(assetsDir, 'colors', f), 'utf8')).fields.color;
  return { name: path.basename(f, '.json'), rgb: c.slice(0, 3).map((v) => Math.round(v * 255)) };
});

let failures = 0, passes = 0;
function check(ok, what, detail = '') {
  if (ok) passes++; else failures++;
  console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${detail ? ': ' + detail : ''}`);
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  // WebGL2 through the system's GL (on the CPU where there is no GPU: several times the frame rate
  // of Chromium's own software WebGL, which stays the fallback); a closed network, so nothing in
  // the background asks it.
  args: ['--use-angle=gl-egl', '--ignore-gpu-blocklist', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
});
const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6,
                                           hasTouch: true, isMobile: true });
let page = await context.newPage();
const consoleLines = [];
function watch(p) {
  p.on('console', (m) => consoleLines.push(m.text()));
  p.on('pageerror', (e) => consoleLines.push('page error: ' + e.message));
}
watch(page);
const summary = async () => JSON.parse(await page.evaluate(() => window.deflectSummary()));
const stats = async () => JSON.parse(await page.evaluate(() => window.deflectStats()));
async function open(query, frames) {
  await page.goto(base + (query || ''));
  await page.waitForFunction((n) => window.Module && Module.calledRun && JSON.parse(deflectStats() || '{}').frames >= n,
                             frames, { timeout: 120000 });
}
// How much of the screenshot is near each course colour, and how many colours it has at all.
async function look(name) {
  const png = await page.screenshot(shots ? { path: path.join(shots, name + '.png') } : {});
  return page.evaluate(async ({ b64, colours }) => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const px = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const near = Object.fromEntries(colours.map((c) => [c.name, 0]));
    const distinct = new Set();
    for (let i = 0; i < px.length; i += 4) {
      distinct.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
      for (const c of colours) {
        const d = Math.abs(px[i] - c.rgb[0]) + Math.abs(px[i + 1] - c.rgb[1]) + Math.abs(px[i + 2] - c.rgb[2]);
        if (d < 90) near[c.name]++;
      }
    }
    const total = px.length / 4;
    const shown = Object.entries(near).filter(([, n]) => n / total > 0.001).map(([k]) => k);
    const share = Object.entries(near).map(([k, n]) => `${k} ${(100 * n / total).toFixed(2)}%`).join(', ');
    return { width: bitmap.width, height: bitmap.height, distinct: distinct.size, shown, share };
  }, { b64: png.toString('base64'), colours });
}
// A finger on the screen, through the browser's own touch events.
const cdp = await context.newCDPSession(page);
const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
const frameWait = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

try {
  // The start screen, on a fresh profile: level 1, drawn at the phone's full resolution. The game
  // steps 1/60 s a frame, however slowly software WebGL draws, so that the run is not over
  // before the drag.
  await open('?args=--dt%200.016666666666666666', 1);
  await page.waitForFunction(() => JSON.parse(deflectStats() || '{}').screen === 'start', null, { timeout: 120000 });
  for (let i = 0; i < 24; i++) await frameWait();  // the scene fades in
  const first = await stats();
  let s = await summary();
  check(s.state === 'start' && s.level === 1, 'a fresh page opens on level 1\'s start screen', JSON.stringify(s));
  check(first.width === Math.round(412 * 2.6) && first.height === Math.round(915 * 2.6),
        'the canvas is the phone\'s size in device pixels', `${first.width}x${first.height}`);
  let seen = await look('start');
  check(seen.distinct > 40 && seen.shown.length >= 3, 'the start screen is drawn in the course\'s colours',
        `${seen.distinct} colours; ${seen.share}`);

  // Tap to play, where the game's own bot taps.
  await page.touchscreen.tap(206, Math.round(915 * 1200 / 1920));
  await page.waitForFunction(() => JSON.parse(deflectSummary() || '{}').state === 'running', null, { timeout: 20000 })
    .catch(() => {});
  s = await summary();
  check(s.state === 'running', 'a tap starts the run', s.state);

  seen = await look('run');
  check(seen.distinct > 40 && seen.shown.length >= 3, 'the run is drawn in the course\'s colours',
        `${seen.distinct} colours; ${seen.share}`);
  // Drag sideways to turn the ring of shields.
  const ringBefore = (await stats()).ring_deg;
  const pointerBefore = (await stats()).pointer_events;
  await touch('touchStart', [{ x: 206, y: 700 }]);
  for (let i = 1; i <= 12; i++) {
    await touch('touchMove', [{ x: 206 - i * 12, y: 700 }]);
    await frameWait();
  }
  await touch('touchEnd', []);
  for (let i = 0; i < 6; i++) await frameWait();  // the ring eases into place
  const after = await stats();
  check(after.pointer_events - pointerBefore >= 14, 'the drag\'s touches reach the game',
        `${after.pointer_events - pointerBefore} events`);
  const turned = Math.abs(((after.ring_deg - ringBefore + 540) % 360) - 180);
  check(turned > 20, 'the drag turned the ring', `${ringBefore.toFixed(0)}° before, ${after.ring_deg.toFixed(0)}° after`);
  const played = await stats();
  console.log(`figures: first frame at ${first.first_frame_ms.toFixed(0)} ms after navigation; ${played.gl}`);
  // Every sound the run counted went on to the page's audio, which the tap let start.
  const heard = await page.evaluate(() => ({ s: JSON.parse(deflectSummary()), t: JSON.parse(deflectStats()),
                                             state: Module.deflectAudioContext ? Module.deflectAudioContext.state : 'none' }));
  const counted = Object.values(heard.s.sounds || {}).reduce((a, b) => a + b, 0);
  check(heard.t.audio_plays >= 0 && heard.t.audio_plays === counted && counted > 0,
        'the run\'s sounds go to the page\'s Web Audio', `${heard.t.audio_plays} handed on, ${counted} counted`);
  console.log(`figures: Web Audio context ${heard.state}, ${heard.t.audio_blocks} blocks pulled`);

  // The bot plays level 1 through with a fixed step, on a small page so that software WebGL
  // keeps up; winning stores level 2, which a page opened afresh, then reloaded, finds.
  await page.close();
  page = await (await browser.newContext({ viewport: { width: 206, height: 458 }, deviceScaleFactor: 1 })).newPage();
  watch(page);
  const t0 = Date.now();
  await open('?args=--autoplay%20--seed%201%20--dt%200.016666666666666666%20--render-scale%200.25', 5);
  await page.waitForFunction(() => window.deflectLevelEnd() !== '', null, { timeout: 400000, polling: 500 });
  const seconds = (Date.now() - t0) / 1000;
  const level = await stats();
  const line = await page.evaluate(() => window.deflectLevelEnd());
  s = JSON.parse(line);
  check(s.state === 'won' && s.level === 1, 'the bot wins level 1 in the page', line);
  if (expect) {
    check(line === expect, 'the page\'s run has the same summary as a headless run of the same size and seed',
          line === expect ? '' : `page ${line}\n     headless ${expect}`);
  }
  console.log(`figures: level 1 by the bot at 206x458: ${s.frames} frames in ${seconds.toFixed(1)} s ` +
              `(${(1000 * seconds / s.frames).toFixed(1)} ms a frame), game work ${level.work_ms_mean.toFixed(2)} ms ` +
              `a frame (max ${level.work_ms_max.toFixed(1)})`);
  await page.waitForFunction(() => (localStorage.getItem('deflect/prefs.json') || '').includes('"Level"'), null,
                             { timeout: 10000 }).catch(() => {});
  const stored = await page.evaluate(() => localStorage.getItem('deflect/prefs.json'));
  let prefs = null;
  try { prefs = JSON.parse(stored); } catch {}
  check(prefs && prefs.Level === 2, 'the stored progress is prefs.json, with its keys, in localStorage', stored);
  await open('', 30);
  s = await summary();
  check(s.level === 2 && s.scene === 2, 'a page opened again starts on the stored level', `level ${s.level}, scene ${s.scene}`);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun && JSON.parse(deflectStats() || '{}').frames >= 30, null,
                             { timeout: 120000 });
  s = await summary();
  check(s.level === 2 && s.state === 'start', 'a reload keeps the stored level', `level ${s.level}, ${s.state}`);
} catch (e) {
  check(false, 'the page ran to the end of the test', e.message);
} finally {
  if (failures) console.log('page console:\n  ' + consoleLines.slice(-30).join('\n  '));
  await browser.close();
  server.close();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);

// Plays the browser build in the system's Chromium at a phone's size, as a
// player would, served by the project's own server (web/serve.sh): the server's
// answers (compression, types, cache headers, nothing but the site); a cold
// start over an emulated phone link; what the page shows and what the game
// reports for a tap and a drag; a lost and restored WebGL context; sound held
// while paused; a start from the service worker and one offline; no
// installability errors; a second tab that does not save; the bot's level 1
// equal to a headless run, its progress, settings and a set-aside broken value
// kept; a storage that throws, said once; the course of the day proven in the
// page while the rest plays, with the desktop's verdicts and file, offered on the
// start screen and played from it.
//
//   node browser-test.mjs SITE_DIR ASSETS_DIR [--shots DIR] [--expect FILE]
//        [--course SEED --expect-course FILE --expect-course-log FILE]
//
// SITE_DIR is the folder web/site.sh made. The browser is the chromium on PATH,
// or $CHROMIUM.
import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const [pageDir, assetsDir, ...rest] = process.argv.slice(2);
if (!pageDir || !assetsDir) {
  console.error('usage: node browser-test.mjs SITE_DIR ASSETS_DIR [--shots DIR] [--expect FILE]');
  process.exit(2);
}
const option = (name) => { const i = rest.indexOf(name); return i >= 0 ? rest[i + 1] : undefined; };
const shots = option('--shots');
// The summary line of a headless run of level 1 at 206x458 with seed 1, to compare the page's with.
const expect = option('--expect') ? fs.readFileSync(option('--expect'), 'utf8').trim() : '';
if (shots) fs.mkdirSync(shots, { recursive: true });
// The course that the page proves, and the file and verdict lines (stderr) of the desktop
// program's --course for the same seed.
const courseSeed = option('--course');
const courseFile = option('--expect-course') ? fs.readFileSync(option('--expect-course'), 'utf8') : null;
const courseLog = option('--expect-course-log') ? fs.readFileSync(option('--expect-course-log'), 'utf8') : '';
// The course opens after the build's last scene.
const courseScene = JSON.parse(fs.readFileSync(path.join(assetsDir, 'build.json'), 'utf8')).scenes.length;
const verdictLines = (text) => text.split('\n').filter((l) => / candidate \d+ /.test(l)).join('\n');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim(); } catch {}
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

// The site through web/serve.sh (nginx with the project's configuration), on a free port.
const port = await new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => { const p = probe.address().port; probe.close(() => resolve(p)); });
});
const serverProcess = spawn(path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'serve.sh'), [pageDir, String(port)],
                            { stdio: ['ignore', 'inherit', 'inherit'] });
const base = `http://127.0.0.1:${port}/`;
for (let i = 0; ; i++) {
  try { await fetch(base); break; } catch (e) {
    if (i > 100) throw new Error('the server did not start: ' + e.message);
    await new Promise((r) => setTimeout(r, 100));
  }
}
const indexHtml = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
const gameFiles = ['js', 'wasm', 'data'].map((k) => indexHtml.match(new RegExp(`${k}: '([^']+)'`))[1]);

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

const launchOptions = {
  executablePath: findChromium(),
  // WebGL2 through the system's GL (on the CPU where there is no GPU: several times the frame rate
  // of Chromium's own software WebGL, which stays the fallback); a closed network, so nothing in
  // the background asks it.
  args: ['--use-angle=gl-egl', '--ignore-gpu-blocklist', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
};

// A phone's link: 1.6 Mbit/s down, 750 kbit/s up, 150 ms there and back.
const phoneLink = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
let linkMs = 0;

// The server's answers, as a browser asks: what is compressed, how it is typed and kept, and
// that nothing but the site's own files comes out.
{
  const head = async (name, encoding = 'br, gzip') => {
    const r = await fetch(base + name, { headers: { 'Accept-Encoding': encoding } });
    const bytes = (await r.arrayBuffer()).byteLength;  // fetch undoes the encoding
    return { status: r.status, type: r.headers.get('content-type') || '', encoding: r.headers.get('content-encoding') || '',
             cache: r.headers.get('cache-control') || '', length: Number(r.headers.get('content-length') || bytes) };
  };
  const wasm = await head(gameFiles[1]);
  check(wasm.type === 'application/wasm' && wasm.encoding === 'br' && /immutable/.test(wasm.cache),
        'the wasm goes as application/wasm, brotli, kept for good under its hashed name', JSON.stringify(wasm));
  const gz = await head(gameFiles[2], 'gzip');
  check(gz.encoding === 'gzip', 'a browser without brotli gets gzip', JSON.stringify(gz));
  const page = await head('');
  check(/no-cache/.test(page.cache) && page.type.startsWith('text/html'), 'the page is revalidated on every load', JSON.stringify(page));
  const names = ['', 'manifest.webmanifest', 'sw.js', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', ...gameFiles];
  let total = 0;
  for (const n of names) total += (await head(n)).length;
  check(total <= 900000, 'the whole download, as sent, is at most 900 KB', `${(total / 1000).toFixed(0)} KB`);
  console.log(`figures: download as sent (brotli) ${(total / 1000).toFixed(0)} KB`);
  // What the phone's link (below) needs for it: the page's round trip, that of its files, and the
  // bytes. The time itself is measured and printed below, not held to a limit: on a shared machine
  // the compile and the first frame take what the processor has to spare.
  linkMs = 2 * phoneLink.latency + 1000 * total / phoneLink.downloadThroughput;
  check(linkMs <= 3500, 'the download fits a phone link with room for a first frame within 4 s',
        `${linkMs.toFixed(0)} ms on the link`);
  const stray = [];
  for (const n of ['CMakeFiles/', 'cmake_install.cmake', 'deflect.wasm', 'libdeflect_bullet.a', '..%2f..%2fetc%2fpasswd',
                   '%2e%2e/%2e%2e/etc/passwd']) {
    const r = await head(n);
    if (![400, 403, 404].includes(r.status)) stray.push(`${n} ${r.status}`);
  }
  check(stray.length === 0, 'no listing, build file or path outside the site is served', stray.join(', '));
}

// The phone's profile is a real one on disk: Chromium installs no app from a private window.
const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, hasTouch: true, isMobile: true };
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'deflect-profile-'));
const context = await chromium.launchPersistentContext(profile, { ...launchOptions, ...phone });
let page = context.pages()[0] || await context.newPage();
const consoleLines = [];
function watch(p) {
  p.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  p.on('pageerror', (e) => consoleLines.push('page error: ' + e.message));
}
watch(page);
const summary = async (p = page) => JSON.parse(await p.evaluate(() => window.deflectSummary()));
const stats = async (p = page) => JSON.parse(await p.evaluate(() => window.deflectStats()));
const waitFrames = (p, n, timeout = 120000) =>
  p.waitForFunction((n) => window.Module && Module.calledRun && JSON.parse(deflectStats() || '{}').frames >= n, n, { timeout });
async function open(query, frames, p = page) {
  await p.goto(base + (query || ''));
  await waitFrames(p, frames);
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
let cdp = await context.newCDPSession(page);
const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
const frameWait = (p = page) => p.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
const framesAhead = async (p, n) => { const f = (await stats(p)).frames; await waitFrames(p, f + n, 30000); };
const dt = '--dt%200.016666666666666666';
let browser = null;
// The course page plays on its own browser from the start, so that its proof runs in the
// background while the checks below use the phone's page, as a player's would.
let courseBrowser = null, coursePage = null;

try {
  if (courseSeed) {
    courseBrowser = await chromium.launch(launchOptions);
    coursePage = await (await courseBrowser.newContext({ viewport: { width: 206, height: 458 }, deviceScaleFactor: 1, hasTouch: true }))
      .newPage();
    watch(coursePage);
    await coursePage.goto(base + `?args=--course%20${courseSeed}%20--render-scale%200.25`);
  }

  // A cold start on the phone's link: nothing cached, the server compresses. The game steps
  // 1/60 s a frame, however slowly software WebGL draws, so that the run is not over before the drag.
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', phoneLink);
  await open('?args=' + dt, 1);
  const cold = await stats();
  check(cold.first_frame_ms > 0, 'a cold start over a phone link draws its first frame', `${cold.first_frame_ms.toFixed(0)} ms`);
  const downloaded = await page.evaluate(() => Module.deflectDownloadedMs);
  console.log(`figures: cold first frame over 1.6 Mbit/s, 150 ms: ${cold.first_frame_ms.toFixed(0)} ms ` +
              `(everything downloaded at ${downloaded.toFixed(0)} ms)`);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

  // The start screen, on a fresh profile: level 1, drawn at the phone's pixel ratio capped at 2.
  await page.waitForFunction(() => JSON.parse(deflectStats() || '{}').screen === 'start', null, { timeout: 120000 });
  for (let i = 0; i < 24; i++) await frameWait();  // the scene fades in
  const first = await stats();
  let s = await summary();
  check(s.state === 'start' && s.level === 1, 'a fresh page opens on level 1\'s start screen', JSON.stringify(s));
  check(first.width === 412 * 2 && first.height === 915 * 2,
        'the canvas has the phone\'s size at a pixel ratio of at most 2', `${first.width}x${first.height}`);
  let seen = await look('start');
  check(seen.distinct > 40 && seen.shown.length >= 3, 'the start screen is drawn in the course\'s colours',
        `${seen.distinct} colours; ${seen.share}`);
  const installErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
  check(installErrors.length === 0, 'Chromium finds the page installable', JSON.stringify(installErrors));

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
  console.log(`figures: ${played.gl}; render scale ${played.render_scale.toFixed(2)} at ${played.width}x${played.height}, ` +
              `game work ${played.work_ms_mean.toFixed(2)} ms a frame`);
  // Every sound the run counted went on to the page's audio, which the tap let start.
  const audioState = () => page.evaluate(() => Module.deflectAudioContext ? Module.deflectAudioContext.state : 'none');
  const heard = await page.evaluate(() => ({ s: JSON.parse(deflectSummary()), t: JSON.parse(deflectStats()) }));
  const counted = Object.values(heard.s.sounds || {}).reduce((a, b) => a + b, 0);
  check(heard.t.audio_plays >= 0 && heard.t.audio_plays === counted && counted > 0,
        'the run\'s sounds go to the page\'s Web Audio', `${heard.t.audio_plays} handed on, ${counted} counted`);
  check(await audioState() === 'running', 'the sound plays while the game runs', await audioState());

  // The browser takes the WebGL context away and gives it back: the game pauses and says so,
  // its sound stops, and once the context is back it draws again and plays on.
  await page.evaluate(() => { window.loseContext = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context'); loseContext.loseContext(); });
  await page.waitForFunction(() => JSON.parse(deflectStats()).context_lost, null, { timeout: 10000 }).catch(() => {});
  await framesAhead(page, 5);
  const lost = await stats();
  const message = await page.evaluate(() => { const e = document.getElementById('status'); return getComputedStyle(e).display !== 'none' ? e.textContent : ''; });
  check(lost.context_lost && lost.paused && /screen was lost/.test(message), 'a lost context pauses the game and says so',
        `lost ${lost.context_lost}, paused ${lost.paused}, "${message}"`);
  const pointsLost = (await summary()).points;
  await framesAhead(page, 30);
  check(lost.audio_held && await audioState() === 'suspended' && (await summary()).points === pointsLost,
        'while the context is lost the sound is held and the game stands still', `${await audioState()}, points ${pointsLost}`);
  await page.evaluate(() => loseContext.restoreContext());
  await page.waitForFunction(() => JSON.parse(deflectStats()).context_restores === 1, null, { timeout: 10000 }).catch(() => {});
  await framesAhead(page, 10);
  const framesPaused = (await summary()).level_frames;
  await page.keyboard.press('p');
  await framesAhead(page, 20);
  const resumed = await stats();
  seen = await look('restored');
  // A canvas left black, or drawn with the lost context's objects, has a colour or two.
  check(resumed.context_restores === 1 && seen.distinct > 40 && seen.shown.length >= 1,
        'after the context is back the game draws again', `${seen.distinct} colours; ${seen.share}`);
  s = await summary();
  check(!resumed.paused && s.level_frames >= framesPaused + 15, 'and plays on once resumed',
        `${s.state}, paused ${resumed.paused}, level frames ${framesPaused} -> ${s.level_frames}`);
  check(!resumed.audio_held && await audioState() === 'running', 'its sound comes back with it', await audioState());

  // The game's lines reach the console by their level, and no lock warning is among them.
  const startLine = consoleLines.find((l) => l.includes('Level 1 Start')) || '(none)';
  check(startLine.startsWith('info:'), 'the game\'s info lines are console info, not errors', startLine);
  const lockLine = consoleLines.find((l) => /lock/i.test(l));
  check(!lockLine, 'no lock warning in the browser', lockLine);

  // A second tab of the same game: it plays, and says that it will not save.
  const second = await context.newPage();
  watch(second);
  await open('', 5, second);
  const note = await second.evaluate(() => document.getElementById('notice').textContent);
  check(/another tab/.test(note) && await second.evaluate(() => Module.deflectWriter) === false,
        'a second tab says that it will not save', note);
  await second.close();

  // The service worker has the game's files: a start from it, still on the phone's link, then
  // one with no network at all.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 }).catch(() => {});
  await cdp.send('Network.emulateNetworkConditions', phoneLink);
  const fromWorker = [];
  page.on('response', (r) => { if (r.fromServiceWorker()) fromWorker.push(path.basename(new URL(r.url()).pathname)); });
  await page.reload();
  await waitFrames(page, 1);
  const warm = await stats();
  check(gameFiles.every((f) => fromWorker.includes(f)), 'the game\'s files came from the service worker', fromWorker.join(' '));
  console.log(`figures: first frame from the service worker: ${warm.first_frame_ms.toFixed(0)} ms ` +
              `(everything loaded at ${(await page.evaluate(() => Module.deflectDownloadedMs)).toFixed(0)} ms)`);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun && JSON.parse(deflectStats() || '{}').screen === 'start',
                             null, { timeout: 60000 }).catch(() => {});
  for (let i = 0; i < 24; i++) await frameWait();
  await page.touchscreen.tap(206, Math.round(915 * 1200 / 1920));
  await page.waitForFunction(() => JSON.parse(deflectSummary() || '{}').state === 'running', null, { timeout: 20000 })
    .catch(() => {});
  check((await summary()).state === 'running', 'offline, a reload plays', (await summary()).state);
  await context.setOffline(false);
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
  browser = await chromium.launch(launchOptions);

  // The bot plays level 1 through with a fixed step, on a small page so that software WebGL
  // keeps up, over a stored value with a NUL in it, which the game refuses as the desktop does
  // and sets aside under a .bad key; winning stores level 2, which a page opened afresh, then
  // reloaded, finds.
  const small = await browser.newContext({ viewport: { width: 206, height: 458 }, deviceScaleFactor: 1 });
  page = await small.newPage();
  watch(page);
  const broken = '{"Scene": 5, "Level": 5, "Points": 0}\u0000{"Level": 9}';
  await page.goto(base + 'manifest.webmanifest');
  await page.evaluate((b) => localStorage.setItem('deflect/prefs.json', b), broken);
  const t0 = Date.now();
  await open('?args=--autoplay%20--seed%201%20' + dt + '%20--render-scale%200.25', 5);
  await page.waitForFunction(() => window.deflectLevelEnd() !== '', null, { timeout: 400000, polling: 500 });
  const seconds = (Date.now() - t0) / 1000;
  const level = await stats();
  const line = await page.evaluate(() => window.deflectLevelEnd());
  s = JSON.parse(line);
  check(s.state === 'won' && s.level === 1, 'the bot wins level 1 in the page, the broken value refused', line);
  if (expect) {
    check(line === expect, 'the page\'s run has the same summary as a headless run of the same size and seed',
          line === expect ? '' : `page ${line}\n     headless ${expect}`);
  }
  // A generated course is the same file here as on the desktop: its digest is the one the
  // course tests pin for the desktop build (FNV-1a of seed 20250314, middling, first candidate).
  const course = await page.evaluate(() => window.deflectCourseText(20250314, 2, 0));
  let digest = 0xcbf29ce484222325n;
  for (const byte of new TextEncoder().encode(course)) digest = ((digest ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
  check(digest === 0x558101234ef2e280n, 'a generated course has the desktop\'s bytes in the page',
        `digest 0x${digest.toString(16)}, ${course.length} bytes`);
  // And sixty, of every difficulty and look, in one digest (the course tests pin the same figure).
  const sixty = await page.evaluate(() => {
    let h = 0xcbf29ce484222325n;
    for (let seed = 20250101; seed <= 20250120; seed++) {
      for (let difficulty = 1; difficulty <= 3; difficulty++) {
        for (const byte of new TextEncoder().encode(deflectCourseText(seed, difficulty, 0))) h = ((h ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
      }
    }
    return h.toString(16);
  });
  check(sixty === 'e46248263335d9e0', 'sixty generated courses have the desktop\'s bytes in the page', `digest 0x${sixty}`);
  console.log(`figures: level 1 by the bot at 206x458: ${s.frames} frames in ${seconds.toFixed(1)} s ` +
              `(${(1000 * seconds / s.frames).toFixed(1)} ms a frame), game work ${level.work_ms_mean.toFixed(2)} ms ` +
              `a frame (max ${level.work_ms_max.toFixed(1)})`);
  await page.waitForFunction(() => (localStorage.getItem('deflect/prefs.json') || '').includes('"Level"'), null,
                             { timeout: 10000 }).catch(() => {});
  const kept = await page.evaluate(() => Object.fromEntries(['prefs.json', 'prefs.json.bad', 'settings.json']
    .map((k) => [k, localStorage.getItem('deflect/' + k)])));
  let prefs = null;
  try { prefs = JSON.parse(kept['prefs.json']); } catch {}
  check(prefs && prefs.Level === 2, 'the stored progress is prefs.json, with its keys, in localStorage', kept['prefs.json']);
  check(kept['prefs.json.bad'] === broken, 'the broken value is kept whole under the .bad key', JSON.stringify(kept['prefs.json.bad']));
  check(kept['settings.json'] !== null, 'the settings are kept beside the progress', kept['settings.json']);
  await open('', 30);
  s = await summary();
  check(s.level === 2 && s.scene === 2, 'a page opened again starts on the stored level', `level ${s.level}, scene ${s.scene}`);
  await page.reload();
  await waitFrames(page, 30);
  s = await summary();
  check(s.level === 2 && s.state === 'start', 'a reload keeps the stored level', `level ${s.level}, ${s.state}`);
  await small.close();

  // A storage that throws at every call: said once on the page, and not asked again each frame.
  const refusing = await browser.newContext({ viewport: { width: 206, height: 458 }, deviceScaleFactor: 1 });
  await refusing.addInitScript(() => {
    window.storageCalls = 0;
    const refuse = () => { window.storageCalls++; throw new DOMException('the quota is used up', 'QuotaExceededError'); };
    Storage.prototype.setItem = refuse;
    Storage.prototype.getItem = refuse;
  });
  page = await refusing.newPage();
  watch(page);
  await open('?args=--autoplay%20--seed%201%20' + dt + '%20--render-scale%200.25', 5);
  const callsAtStart = await page.evaluate(() => window.storageCalls);
  await framesAhead(page, 120);
  const refused = await page.evaluate(() => ({ calls: window.storageCalls, note: document.getElementById('notice').textContent }));
  check(/will not keep/.test(refused.note) && refused.calls - callsAtStart <= 2,
        'a storage that throws is said once and not retried every frame',
        `"${refused.note}", ${refused.calls - callsAtStart} calls in 120 frames`);
  await refusing.close();

  // The course of the day, proven in its page while the checks above ran: each run in a worker of
  // the same game, judged as the desktop judges; then offered on the start screen, and a tap on
  // its entry opens it and another plays it.
  if (coursePage) {
    page = coursePage;
    await page.waitForFunction(() => window.Module && Module.calledRun && ['offered', 'given up'].includes(JSON.parse(deflectStats()).course.state),
                               null, { timeout: 300000, polling: 250 });
    let c = (await stats()).course;
    const desktopTime = (courseLog.match(/proven, (.*)/) || [])[1] || '?';
    console.log(`figures: course ${courseSeed} proven in the page in ${(c.proof_ms / 1000).toFixed(1)} s, ${c.runs} runs ` +
                `(the desktop: ${desktopTime}); the page drew ${(1000 * c.frames_proving / c.proof_ms).toFixed(0)} frames/s meanwhile`);
    check(c.state === 'offered' && c.entry === 'COURSE OF THE DAY', 'the course is proven in the page and offered on the start screen',
          `${c.state}, entry "${c.entry}" ${c.why}`);
    const sameVerdicts = verdictLines(c.verdicts) === verdictLines(courseLog) && verdictLines(courseLog) !== '';
    check(sameVerdicts, 'the page\'s verdicts on the course are the desktop\'s for the same seed',
          sameVerdicts ? verdictLines(courseLog).replace(/deflect: --course \d+: /g, '').replace(/\n/g, '; ')
                       : `page:\n${c.verdicts}\n     desktop:\n${verdictLines(courseLog)}`);
    const offered = await page.evaluate(() => window.deflectCourseOffered());
    check(courseFile !== null && offered === courseFile, 'the course offered is the desktop\'s file, byte for byte',
          `${offered.length} bytes, the desktop's ${courseFile ? courseFile.length : '?'}`);
    // The entry is at the screen's top left (templates/Screens.json: 310, 130 of 1080 wide).
    const scale = Math.min(206 / 1080, 458 / 1920);
    await page.touchscreen.tap(Math.round(310 * scale), Math.round(130 * scale));
    await page.waitForFunction((k) => JSON.parse(deflectSummary()).scene === k && JSON.parse(deflectStats()).screen === 'start',
                               courseScene, { timeout: 20000 }).catch(() => {});
    c = (await stats()).course;
    s = await summary();
    check(String(c.playing) === courseSeed && s.state === 'start' && s.scene === courseScene, 'a tap on the entry opens the course',
          `playing ${c.playing}, ${s.state}, scene ${s.scene}`);
    for (let i = 0; i < 24; i++) await frameWait();  // the scene fades in
    await page.touchscreen.tap(103, Math.round(458 * 1200 / 1920));
    await page.waitForFunction(() => JSON.parse(deflectSummary() || '{}').state === 'running', null, { timeout: 20000 })
      .catch(() => {});
    s = await summary();
    check(s.state === 'running' && s.scene === courseScene && s.level === courseScene, 'and a tap plays it', `${s.state}, scene ${s.scene}`);
    // A picture of the course in play, for a person to look at (not compared).
    if (shots) {
      for (let i = 0; i < 8; i++) await frameWait();
      await page.screenshot({ path: path.join(shots, 'course.png') });
    }
  }
} catch (e) {
  check(false, 'the page ran to the end of the test', e.message);
} finally {
  if (failures) console.log('page console:\n  ' + consoleLines.slice(-30).join('\n  '));
  await context.close().catch(() => {});
  if (browser) await browser.close();
  if (courseBrowser) await courseBrowser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  serverProcess.kill();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);

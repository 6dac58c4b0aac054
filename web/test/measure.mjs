// Frame figures of one or more builds of the site, side by side in one Chromium: each is served
// by web/serve.sh and played by the bot at a phone's size (412x915 CSS pixels at a pixel ratio of
// 2.6, which the page caps at 2) with the automatic render scale, in turns (A B A B ...), so that
// a busy machine weighs on every build alike. Prints, per build and round, the drawn frames a
// second and the game's own work a frame (update and GL calls, without the wait for the display).
//
//   node measure.mjs [--rounds N] [--seconds S] SITE_DIR...
import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';

const args = process.argv.slice(2);
const take = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? Number(args.splice(i, 2)[1]) : fallback; };
const rounds = take('--rounds', 3), seconds = take('--seconds', 8);
const sites = args;
if (sites.length === 0) {
  console.error('usage: node measure.mjs [--rounds N] [--seconds S] SITE_DIR...');
  process.exit(2);
}
const freePort = () => new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => { const p = probe.address().port; probe.close(() => resolve(p)); });
});
const serve = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'serve.sh');
const servers = [];
for (const site of sites) {
  const port = await freePort();
  servers.push({ site, base: `http://127.0.0.1:${port}/`, process: spawn(serve, [site, String(port)], { stdio: 'inherit' }) });
}
await new Promise((r) => setTimeout(r, 1000));
const executablePath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'],
                                                              { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, args: ['--use-angle=gl-egl', '--ignore-gpu-blocklist',
  '--enable-unsafe-swiftshader', '--disable-background-networking', '--no-first-run'] });
const results = sites.map(() => []);
try {
  for (let round = 0; round < rounds; round++) {
    for (let i = 0; i < servers.length; i++) {
      const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6,
                                                 hasTouch: true, isMobile: true });
      const page = await context.newPage();
      await page.goto(servers[i].base + '?args=--autoplay%20--seed%201');
      const stats = async () => JSON.parse(await page.evaluate(() => deflectStats()));
      await page.waitForFunction(() => window.Module && Module.calledRun && JSON.parse(deflectStats() || '{}').frames >= 120,
                                 null, { timeout: 120000 });
      const a = await stats();
      const t0 = Date.now();
      await new Promise((r) => setTimeout(r, seconds * 1000));
      const b = await stats();
      const wall = (Date.now() - t0) / 1000;
      const frames = b.frames - a.frames;
      // The page keeps the mean since its first frame; the window's own mean from the two.
      const work = (b.work_ms_mean * (b.frames - 1) - a.work_ms_mean * (a.frames - 1)) / frames;
      results[i].push({ fps: frames / wall, work, scale: b.render_scale, size: `${b.width}x${b.height}` });
      console.log(`round ${round + 1} ${servers[i].site}: ${(frames / wall).toFixed(1)} frames/s, work ${work.toFixed(2)} ms ` +
                  `a frame, render scale ${b.render_scale.toFixed(2)} at ${b.width}x${b.height}`);
      await context.close();
    }
  }
} finally {
  await browser.close();
  for (const s of servers) s.process.kill();
}
const range = (xs) => `${Math.min(...xs).toFixed(2)}–${Math.max(...xs).toFixed(2)}`;
for (let i = 0; i < sites.length; i++) {
  console.log(`${sites[i]}: ${range(results[i].map((r) => r.fps))} frames/s, work ${range(results[i].map((r) => r.work))} ms a frame`);
}

// The page's size, start and frame rate in Debian's headless Chromium on this machine:
//   node web/bench/page.mjs build/web/page [DEVICE_PIXEL_RATIO]   (3 by default, a phone's)
// Size: every file the page loads, gzip -9 (as the board serves them compressed). Start: the first
// frame the game drew, in ms from the navigation's start. Rate: browser frames a second while the
// game runs, and game time kept against the clock (1.00: every game frame ran on time).
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const pageDir = process.argv[2] ?? 'build/web/page';
const ratio = Number(process.argv[3] ?? 3);
const files = readdirSync(pageDir).filter((f) => /\.(html|js|wasm|data)$/.test(f));
let raw = 0, packed = 0;
for (const f of files) {
  const bytes = readFileSync(join(pageDir, f));
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${f.padEnd(22)} ${String(bytes.length).padStart(9)} B  gzip ${String(gz).padStart(9)} B`);
}
console.log(`download: ${(raw / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB compressed (limit 2 MB)`);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((req, res) => {
  const path = new URL(req.url, 'http://page').pathname;
  const name = path === '/' ? 'index.html' : path.slice(1);
  if (!files.includes(name)) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': types[extname(name)] ?? 'application/octet-stream' });
  res.end(readFileSync(join(pageDir, name)));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const profile = mkdtempSync(join(tmpdir(), 'deepfall-bench-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--no-first-run', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.DEEPFALL_CHROMIUM ?? '/usr/bin/chromium', headless: true, userDataDir: profile, args });
try {
  const starts = [];
  for (let i = 0; i < 3; ++i) {
    const page = await browser.newPage();
    await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true, hasTouch: true }, userAgent: 'Mobile' });
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.deepfall?.firstFrameMs != null, { timeout: 60000 });
    starts.push(await page.evaluate(() => window.deepfall.firstFrameMs));
    if (i === 2) {
      const rate = await page.evaluate(
        () =>
          new Promise((resolve) => {
            const t0 = performance.now(), g0 = window.deepfall.state()['Time.unscaledTime'];
            let frames = 0;
            const tick = () => {
              ++frames;
              const t = performance.now();
              if (t - t0 < 5000) return requestAnimationFrame(tick);
              resolve({ fps: (frames * 1000) / (t - t0), kept: (window.deepfall.state()['Time.unscaledTime'] - g0) / ((t - t0) / 1000) });
            };
            requestAnimationFrame(tick);
          }),
      );
      console.log(`frames: ${rate.fps.toFixed(1)} a second in the browser at ${ratio} device pixels per CSS pixel; game time kept ${rate.kept.toFixed(2)} of the clock`);
    }
    await page.close();
  }
  console.log(`first frame drawn: ${starts.map((s) => Math.round(s)).join(', ')} ms after navigation (limit 2000)`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

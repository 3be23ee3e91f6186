// The game's page in Debian's headless Chromium, as a phone shows it (a 390 x 844 touch screen),
// driven by puppeteer-core: the first launch answered by taps (age question, consent, play), a death,
// a restart, a run steered by synthetic deviceorientation events, a dash by a swipe, the run found
// verified on the board that served the page and watched in its replay viewer, and a reload that keeps
// the preferences (IndexedDB); a second tab is told the game
// is already open. Screenshots of every step are kept in OUT_DIR; look at them.
//
//   node page.mjs PAGE_DIR OUT_DIR
//
// Every wait is for something the game shows (its state as the simulator's snapshots name it), with
// a generous limit: nothing here depends on how fast the machine is.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

const [serverBin, pageDir, out] = process.argv.slice(2);
if (!serverBin || !pageDir || !out) {
  console.error('usage: node page.mjs DEEPFALL_SERVER PAGE_DIR OUT_DIR');
  process.exit(2);
}
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// The board serves the page, takes the page's runs and shows them on its own page.
const boardDir = mkdtempSync(join(tmpdir(), 'deepfall-board-'));
const server = spawn(serverBin, ['--listen', '127.0.0.1:0', '--db', join(boardDir, 'board.sqlite'), '--web', pageDir], {
  stdio: ['ignore', 'pipe', openSync(join(out, 'deepfall-server.log'), 'w')],
});
const origin = await new Promise((resolve, reject) => {
  let said = '';
  server.stdout.on('data', (chunk) => {
    said += chunk;
    const m = /listening on ([0-9.]+:[0-9]+)/.exec(said);
    if (m) resolve(`http://${m[1]}`);
  });
  server.on('exit', (code) => reject(new Error(`deepfall-server exited ${code}: ${said}`)));
});
const boardJson = async (path) => (await fetch(origin + path)).json();

const profile = mkdtempSync(join(tmpdir(), 'deepfall-chromium-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--no-first-run', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
// Chromium refuses to start as root with its sandbox on; a player's browser never runs as root.
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.DEEPFALL_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args,
});

const phone = {
  // One device pixel per CSS pixel: the software GL of a test machine draws a third of a phone's pixels
  // each way, so that a busy machine still runs the game near its pace (the benchmark measures 3).
  viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156 Mobile Safari/537.36',
};
const limit = 120000;
let failed = false;
let shot = 0;

async function open() {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.emulate(phone);
  await page.goto(origin + '/');
  return page;
}
const state = (page) => page.evaluate(() => window.deepfall.state());
const waitFor = (page, what, test, arg) =>
  page.waitForFunction(test, { timeout: limit, polling: 'raf' }, arg).catch(() => {
    throw new Error(`waited ${limit / 1000} s for ${what}`);
  });
async function screenshot(page, name) {
  await page.screenshot({ path: join(out, `${String(++shot).padStart(2, '0')}-${name}.png`) });
}
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failed = true;
}
// Where the named control or service screen choice is, in CSS pixels: the picture (1080 x 1920) is
// letterboxed in the canvas as the game draws it.
async function where(page, name) {
  await waitFor(page, `"${name}" to be within reach`, (n) => Module.ccall('deepfall_where', 'string', ['string'], [n]) !== '', name);
  return page.evaluate((n) => {
    const [x, y] = Module.ccall('deepfall_where', 'string', ['string'], [n]).split(',').map(Number);
    const r = document.getElementById('canvas').getBoundingClientRect();
    const scale = Math.min(r.width / 1080, r.height / 1920);
    return { x: r.left + (r.width - 1080 * scale) / 2 + x * scale, y: r.top + (r.height - 1920 * scale) / 2 + y * scale };
  }, name);
}
async function tap(page, name) {
  const at = await where(page, name);
  await page.touchscreen.tap(at.x, at.y);
}
// Tilts the phone: deviceorientation events every 50 ms while `seconds` last.
async function tilt(page, gamma, seconds) {
  await page.evaluate(
    (g, s) =>
      new Promise((resolve) => {
        const timer = setInterval(() => window.dispatchEvent(new DeviceOrientationEvent('deviceorientation', { alpha: 0, beta: 60, gamma: g })), 50);
        setTimeout(() => (clearInterval(timer), resolve()), s * 1000);
      }),
    gamma,
    seconds,
  );
}

// A finger's swipe as a phone reports it: the touch moves in every frame until it lifts (the game
// reads a finger that rests for a frame as the start of a new swipe).
async function swipe(page, fromX, toX, y, frames = 6) {
  await page.evaluate(
    (fromX, toX, y, frames) =>
      new Promise((resolve) => {
        const canvas = document.getElementById('canvas');
        const send = (type, x) => {
          const touch = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y });
          const touches = type === 'touchend' ? [] : [touch];
          canvas.dispatchEvent(new TouchEvent(type, { touches, targetTouches: touches, changedTouches: [touch], bubbles: true, cancelable: true }));
        };
        send('touchstart', fromX);
        let n = 0;
        const next = () => {
          const x = fromX + ((toX - fromX) * ++n) / frames;
          send('touchmove', x);
          if (n < frames) return requestAnimationFrame(next);
          send('touchend', x);
          resolve();
        };
        requestAnimationFrame(next);
      }),
    fromX,
    toX,
    y,
    frames,
  );
}

try {
  // The first launch: the age question, the consent screen, the main menu's play control.
  let page = await open();
  await waitFor(page, 'the first frame', () => window.deepfall && window.deepfall.firstFrameMs !== null);
  const firstFrameMs = await page.evaluate(() => window.deepfall.firstFrameMs);
  check((await state(page)).serviceScreen === 'How old are you?', `the first launch asks the age (first frame after ${Math.round(firstFrameMs)} ms)`);
  await screenshot(page, 'age-question');
  await tap(page, '18 or older');
  await waitFor(page, 'the age answer', () => window.deepfall.state().prefs['ads.ageAnswered'] === 18);
  await screenshot(page, 'consent');
  await tap(page, 'acceptButton');
  await waitFor(page, 'tracking accepted', () => window.deepfall.state().prefs.PolicyPopup2 === 1);
  await screenshot(page, 'main-menu');
  // The run about to start plays on the board's ticket, fetched by the page meanwhile.
  await waitFor(page, "the board's ticket", () => Module._deepfall_tickets_at_hand() > 0);
  await tap(page, 'playButton');
  await waitFor(page, 'the game scene', () => window.deepfall.state().scene === 1);
  await waitFor(page, 'the character to take steering', () => window.deepfall.state()['Bird.intro'] === false);
  await screenshot(page, 'run-start');

  // Left alone on the first run, the character is hit until it dies; the end-of-run menu offers the restart.
  // An advert the game puts up on the way (its stand-in screen, when one has loaded by then) is closed
  // as a player would.
  for (let i = 0; ; ++i) {
    const now = await page.evaluate(() => ({
      menu: Module.ccall('deepfall_where', 'string', ['string'], ['restartButtons']) !== '',
      screen: window.deepfall.state().serviceScreen,
    }));
    if (now.menu) break;
    if (i >= 480) throw new Error('waited 240 s for the end-of-run menu');
    if (now.screen === 'Advert' || now.screen === 'Rewarded advert') {
      await screenshot(page, 'advert');
      await tap(page, 'Close  \u2716');
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  const ended = await state(page);
  check(ended.prefs.playedOnce === 1, 'the run ended in the end-of-run menu');
  await screenshot(page, 'death-menu');
  await tap(page, 'restartButtons');
  await waitFor(page, 'the restarted run', () => {
    const s = window.deepfall.state();
    return s.scene === 1 && s['Bird.PlayerDead'] === false && Module.ccall('deepfall_where', 'string', ['string'], ['restartButtons']) === '';
  });
  await waitFor(page, 'the character to take steering', () => window.deepfall.state()['Bird.intro'] === false);
  await screenshot(page, 'restarted');

  // Steering by tilt, both ways.
  const x0 = (await state(page))['Bird.position'][0];
  await tilt(page, 35, 1.5);
  const x1 = (await state(page))['Bird.position'][0];
  await screenshot(page, 'tilted-right');
  await tilt(page, -35, 1.5);
  const x2 = (await state(page))['Bird.position'][0];
  await screenshot(page, 'tilted-left');
  check(x1 > x0 + 0.5 && x2 < x1 - 0.5, `tilt steers: x ${x0.toFixed(2)} -> ${x1.toFixed(2)} (right) -> ${x2.toFixed(2)} (left)`);

  // A dash by a swipe to the right across the middle of the screen.
  await tilt(page, 0, 0.2);
  const before = (await state(page))['Bird.position'][0];
  await swipe(page, 150, 270, 420);
  // The tutorial may hold the game still until the dash; then the character flies to the right.
  await waitFor(page, 'the dash', (x) => window.deepfall.state()['Bird.position'][0] > x + 1, before).catch(() => {});
  const after = (await state(page))['Bird.position'][0];
  await screenshot(page, 'dashed-right');
  check(after > before + 1, `a swipe to the right dashes right: x ${before.toFixed(2)} -> ${after.toFixed(2)}`);

  const kept = (await state(page)).prefs;

  // A second tab of the game says it is open elsewhere and leaves the data alone.
  const second = await open();
  await waitFor(second, 'the second tab to say so', () => !document.getElementById('message').hidden);
  const said = await second.evaluate(() => document.getElementById('message').textContent);
  check(/already open/.test(said), `a second tab says: "${said}"`);
  await screenshot(second, 'second-tab');
  await second.close();

  // The run that ended went to the board that served the page, which played it again and ranks it;
  // the board's page lists it with a link that plays it in the page's replay viewer.
  let entries = [];
  for (let i = 0; i < 240 && entries.length === 0; ++i) {
    entries = (await boardJson('/v1/leaderboard?top=10')).entries;
    if (entries.length === 0) await new Promise((resolve) => setTimeout(resolve, 500));
  }
  check(entries.length > 0 && entries[0].name === 'Browser player', `the board ranks the browser's run: ${JSON.stringify(entries[0])}`);
  const board = await browser.newPage();
  await board.emulate(phone);
  await board.goto(origin + '/board');
  const link = await board.$(`a[data-run="${entries[0]?.run}"]`);
  check(link !== null, 'the board page links the run to its replay');
  await screenshot(board, 'board-page');
  await Promise.all([board.waitForNavigation(), link.tap()]);
  await waitFor(board, 'the replay to play', () => {
    try {
      return window.deepfall.state()['Time.unscaledTime'] > 1;
    } catch {
      return false;  // not loaded yet
    }
  });
  await screenshot(board, 'replay-viewer');
  await board.tap('#faster');
  await waitFor(board, 'the faster speed', () => document.getElementById('speed').textContent === '2x');
  await board.tap('#pause');
  await waitFor(board, 'the pause', () => document.getElementById('speed').textContent === 'paused');
  const heldAt = await board.evaluate(() => window.deepfall.state()['Time.unscaledTime']);
  await new Promise((resolve) => setTimeout(resolve, 500));
  check((await board.evaluate(() => window.deepfall.state()['Time.unscaledTime'])) === heldAt, 'the paused replay stands still');
  await board.tap('#pause');
  await board.tap('#slower');
  await board.tap('#slower');
  await waitFor(board, 'the slower speed', () => document.getElementById('speed').textContent === '0.5x');
  await screenshot(board, 'replay-slower');
  await board.close();

  // A reload keeps the preferences: no age question or consent again, the stored values as they were.
  await page.evaluate(() => new Promise((resolve) => Module.FS.syncfs(false, resolve)));
  await page.reload();
  await waitFor(page, 'the first frame after the reload', () => window.deepfall && window.deepfall.firstFrameMs !== null);
  await waitFor(page, 'the main menu', () => window.deepfall.state().scene === 0);
  const again = await state(page);
  check(again.serviceScreen === null, 'after the reload the age question is not asked again');
  for (const key of ['ads.ageAnswered', 'PolicyPopup2', 'gameAppearedOnce', 'playedOnce', 'volM', 'volS'])
    check(again.prefs[key] === kept[key], `after the reload "${key}" is still ${kept[key]}`);
  await screenshot(page, 'reloaded-menu');
} catch (e) {
  console.error('FAIL', e.message);
  failed = true;
} finally {
  await browser.close();
  server.kill();
  rmSync(boardDir, { recursive: true, force: true });
  rmSync(profile, { recursive: true, force: true });
}
console.log(`screenshots in ${out}`);
process.exit(failed ? 1 : 0);

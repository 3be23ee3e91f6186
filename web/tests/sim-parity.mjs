// The browser build's simulator (WebAssembly under Node) against the desktop's: the same arguments
// must give byte-identical traces, and a replay recorded by either must verify with the other and
// re-simulate to the same trace.
//
//   node sim-parity.mjs NATIVE_DEEPFALL WEB_DEEPFALL_JS OUT_DIR
//
// Every run's traces are kept in OUT_DIR; a difference names the run and the first differing line.
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';

const [nativeBin, webJs, out] = process.argv.slice(2);
if (!nativeBin || !webJs || !out) {
  console.error('usage: node sim-parity.mjs NATIVE_DEEPFALL WEB_DEEPFALL_JS OUT_DIR');
  process.exit(2);
}
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// Scripts with every kind of player input: taps, swipes, touches, keys, the hold, tilt, presses.
const scripts = {
  swipes: `0.5 tilt 0.4
2 swipe 300
3 tilt -0.5
4 swipe -300 40
5 tilt 0
6 hold down
9 hold up
9.5 snapshot after-the-hold
10.2 touch began 500 900
10.3 touch moved 470 900
10.4 touch stationary 470 900
10.5 touch ended 430 905
14 snapshot end
`,
  taps: `0 set PowerBar.power 1
1 tap 540 960
1.3 tap 540 960
4 tap 200 300
4.2 tap 200 300
6 snapshot smashed
9 tap 900 1800
`,
  keys: `0.5 key right down
1.5 key right up
2 key z down
2.05 key z up
3 key x down
3.05 key x up
4 key space down
7 key space up
8 key escape down
8.05 key escape up
9 snapshot paused
10 key escape down
10.05 key escape up
12 key c down
12.05 key c up
13 snapshot resumed
`,
  menu: `1 press acceptButton
2 press playButton
6 tap 540 200
8 snapshot game
`,
};
// A replay holds only play: the recorded runs' script has no snapshots.
scripts.play = scripts.swipes.split('\n').filter((line) => !/ snapshot /.test(line)).join('\n');
for (const [name, text] of Object.entries(scripts)) writeFileSync(join(out, `${name}.script`), text);

const quick = ['--pref', 'tutv2=1', '--pref', 'firstStart=1'];
const runs = [];
for (const seed of [1, 2, 7, 42])
  for (const bot of ['none', 'wobble', 'survivor']) {
    runs.push({ name: `s${seed}-${bot}-60`, args: ['--seed', seed, '--bot', bot, '--seconds', 60] });
    runs.push({ name: `s${seed}-${bot}-120q`, args: ['--seed', seed, '--bot', bot, '--seconds', 120, ...quick] });
  }
runs.push({ name: 'tutorial', args: ['--seed', 3, '--bot', 'wobble', '--seconds', 90, '--pref', 'tutv2=0'] });
runs.push({ name: 'survivor-300', args: ['--seed', 8, '--bot', 'survivor', '--seconds', 300, ...quick] });
runs.push({ name: 'menu-dialogs', args: ['--scene', 0, '--dialogs', '--seconds', 20] });
runs.push({ name: 'fps30', args: ['--seed', 5, '--bot', 'wobble', '--fps', 30, '--seconds', 60] });
runs.push({ name: 'ads-fail', args: ['--seed', 5, '--bot', 'wobble', '--ads', 'fail', '--seconds', 90] });
runs.push({ name: 'small-screen', args: ['--seed', 6, '--bot', 'wobble', '--screen', '540x960', '--seconds', 60] });
for (const name of ['swipes', 'taps', 'keys'])
  runs.push({ name: `script-${name}`, args: ['--seed', 4, '--script', join(out, `${name}.script`), '--seconds', 16, ...quick] });
runs.push({ name: 'script-menu', args: ['--scene', 0, '--script', join(out, 'menu.script'), '--seconds', 12] });

// A damaged preference file is set aside and named in the log, with the reader's own words for the
// fault, by each build in a folder of its own (the trace names the file by the path it was given).
const damaged = '{"Highscore": 12, "volM": 1,, "tutv2": 1}';
runs.push({ name: 'damaged-prefs', args: ['--seed', 9, '--bot', 'wobble', '--seconds', 20, '--prefs', 'prefs.json'], cwd: true });
for (const build of ['native', 'web']) {
  mkdirSync(join(out, `prefs-${build}`));
  writeFileSync(join(out, `prefs-${build}`, 'prefs.json'), damaged);
}

// Recorded by one build, checked by the other.
const recorded = [
  { name: 'wobble', args: ['--seed', 11, '--bot', 'wobble', '--seconds', 120, ...quick] },
  { name: 'survivor', args: ['--seed', 12, '--bot', 'survivor', '--seconds', 180, ...quick] },
  { name: 'swipes', args: ['--seed', 13, '--script', join(out, 'play.script'), '--seconds', 16, ...quick] },
];

const builds = {
  native: (args) => [nativeBin, args],
  web: (args) => [process.execPath, [webJs, ...args]],
};

function run(build, args, cwd = undefined) {
  const [file, argv] = builds[build](args.map(String));
  return new Promise((resolve) => {
    execFile(file, argv, { maxBuffer: 64 << 20, cwd }, (error, stdout, stderr) =>
      resolve({ status: error ? (error.code ?? 1) : 0, stdout, stderr }),
    );
  });
}

// At most one process per core at a time; the results come back in the order asked.
async function pooled(tasks) {
  const results = new Array(tasks.length);
  let next = 0;
  const worker = async () => {
    while (next < tasks.length) {
      const i = next++;
      results[i] = await tasks[i]();
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, availableParallelism()) }, worker));
  return results;
}

function firstDifference(a, b) {
  const la = a.split('\n');
  const lb = b.split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); ++i)
    if (la[i] !== lb[i]) return `line ${i + 1}:\n    native: ${(la[i] ?? '(none)').slice(0, 300)}\n    web:    ${(lb[i] ?? '(none)').slice(0, 300)}`;
  return 'same lines, different bytes';
}

const failures = [];
const traceOf = (build, name) => join(out, `${name}.${build}.jsonl`);

await pooled(
  runs.flatMap((r) =>
    Object.keys(builds).map((build) => async () => {
      const res = await run(build, ['sim', ...r.args, '--trace', traceOf(build, r.name)], r.cwd ? join(out, `prefs-${build}`) : undefined);
      if (res.status !== 0) failures.push(`${r.name}: the ${build} simulator exited ${res.status}: ${res.stderr.trim()}`);
    }),
  ),
);
for (const r of runs) {
  let a, b;
  try {
    a = readFileSync(traceOf('native', r.name), 'latin1');
    b = readFileSync(traceOf('web', r.name), 'latin1');
  } catch (e) {
    failures.push(`${r.name}: no trace: ${e.message}`);
    continue;
  }
  if (a.length < 100) failures.push(`${r.name}: the native trace is nearly empty`);
  if (a !== b) failures.push(`${r.name}: traces differ at ${firstDifference(a, b)}`);
}

// Each build records; the other verifies it and plays it again into the same trace.
const other = { native: 'web', web: 'native' };
await pooled(
  recorded.flatMap((r) =>
    Object.keys(builds).map((build) => async () => {
      const replay = join(out, `${r.name}.by-${build}.dfreplay`);
      let res = await run(build, ['sim', ...r.args, '--record', replay]);
      if (res.status !== 0) return failures.push(`${r.name}: recording by ${build} exited ${res.status}: ${res.stderr.trim()}`);
      res = await run(other[build], ['verify', replay]);
      if (res.status !== 0)
        failures.push(`${r.name}: recorded by ${build}, verify by ${other[build]} exited ${res.status}: ${(res.stdout + res.stderr).trim()}`);
      const traces = [];
      for (const b of ['native', 'web']) {
        const trace = join(out, `${r.name}.by-${build}.replayed-${b}.jsonl`);
        res = await run(b, ['sim', '--replay', replay, '--trace', trace]);
        if (res.status !== 0) failures.push(`${r.name}: recorded by ${build}, replay by ${b} exited ${res.status}: ${res.stderr.trim()}`);
        traces.push(readFileSync(trace, 'latin1'));
      }
      if (traces[0] !== traces[1])
        failures.push(`${r.name}: recorded by ${build}, replayed traces differ at ${firstDifference(traces[0], traces[1])}`);
    }),
  ),
);

if (failures.length) {
  console.error(`${failures.length} difference(s) between the native and the web simulator:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log(`${runs.length} runs with byte-identical traces, ${recorded.length * 2} replays verified across the builds`);

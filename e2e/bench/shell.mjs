// The shell's own figures under Xvfb, for each compositing mode side by side
// in one run ("on" is WebKit's default, what the shell did before it chose;
// "auto" is the shell's choice on this machine):
// - start-up: exec → first view painted, as the screen shows it
//   (shell/bench/first_paint), of the automation shell on its sign-in view
//   against the same shell on an empty page of its bundle; interleaved runs,
//   medians;
// - CPU seconds (user + system) of the shell and its WebKit processes over
//   one scrollbar fade on Players, and idle on the Dashboard against idle on
//   the sign-in view; the idle figures without a WebDriver session (whose
//   automation costs the sign-in view more than the view itself), signed in
//   by real key presses, as staff use the shell;
// - memory (proportional set size, and private pages) of the shell and its
//   WebKit processes idle on the Dashboard after one minute and after
//   --memory-minutes (default 10), in the shell's own compositing choice.
// GTK's caret blink is off in every run (a settings file of its own), so the
// focused login field's caret neither keeps the screen from settling nor
// counts as the sign-in view's idle work.
// Not part of `make test`.
//
//   node e2e/bench/shell.mjs [BUILD_DIR] [--runs N] [--idle-seconds S] [--modes auto,on]
//                            [--memory-minutes M] [--skip-cpu] [--skip-memory]
// BUILD_DIR (default build/) holds shell/tessaron-automation,
// shell/bench/first_paint and devserver/tessaron-devserver. The devserver
// listens where that build's automation page looks for it
// (TESSARON_E2E_PORT in its CMakeCache.txt, the WebKit suite's port); run it
// while that build's end-to-end suites do not.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { consoleUi, signIn } from '../lib/console.mjs';
import { startDevserver } from '../lib/devserver.mjs';
import { startDisplay } from '../lib/display.mjs';
import { descendants, poll, start, stop } from '../lib/processes.mjs';
import { startShellSession } from '../lib/shell_session.mjs';
import { findWindow, pressKeys, scrollWheel, typeText, windowGeometry, windowPid } from '../lib/x11.mjs';

const run = promisify(execFile);

const USAGE =
  'usage: node e2e/bench/shell.mjs [BUILD_DIR] [--runs N] [--idle-seconds S] [--modes auto,on] [--memory-minutes M] [--skip-cpu] [--skip-memory]';

function parseArguments(argv) {
  const options = { build: 'build', runs: 7, idleSeconds: 120, modes: ['auto', 'on'], memoryMinutes: 10, cpu: true, memory: true };
  for (let i = 0; i < argv.length; i += 1) {
    const [arg, value] = [argv[i], argv[i + 1]];
    if (arg === '--runs' && Number(value) >= 1) options.runs = Number(argv[++i]);
    else if (arg === '--idle-seconds' && Number(value) > 0) options.idleSeconds = Number(argv[++i]);
    else if (arg === '--modes' && /^(auto|on|off)(,(auto|on|off))*$/.test(value ?? '')) options.modes = argv[++i].split(',');
    else if (arg === '--memory-minutes' && Number(value) > 1) options.memoryMinutes = Number(argv[++i]);
    else if (arg === '--skip-cpu') options.cpu = false;
    else if (arg === '--skip-memory') options.memory = false;
    else if (!arg.startsWith('-') && i === 0) options.build = arg;
    else throw new Error(`${USAGE}\nunknown or incomplete argument: ${arg}`);
  }
  return { ...options, build: resolve(options.build) };
}

const options = parseArguments(process.argv.slice(2));
const shell = join(options.build, 'shell', 'tessaron-automation');
const firstPaint = join(options.build, 'shell', 'bench', 'first_paint');
const devserverBinary = join(options.build, 'devserver', 'tessaron-devserver');

// The compositing switch each mode sets; "auto" leaves it unset.
const switchOf = (mode) => (mode === 'auto' ? '' : mode);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ratio = (a, b) => `${(a / b).toFixed(2)} ×`;

// GTK settings of the bench's own: no caret blink.
const gtkConfig = mkdtempSync(join(tmpdir(), 'tessaron-bench-'));
mkdirSync(join(gtkConfig, 'gtk-3.0'));
writeFileSync(join(gtkConfig, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-cursor-blink=false\n');
process.on('exit', () => rmSync(gtkConfig, { recursive: true, force: true }));

async function benchDisplay(options) {
  const display = await startDisplay(options);
  return { ...display, env: { ...display.env, XDG_CONFIG_HOME: gtkConfig } };
}

// --- start-up ----------------------------------------------------------------

async function timeStart(env, mode, page) {
  const runEnv = { ...env, TESSARON_COMPOSITING: switchOf(mode), TESSARON_START_PAGE: page };
  const { stdout } = await run(firstPaint, ['--', shell], { env: runEnv, timeout: 60_000 });
  return JSON.parse(stdout);
}

async function startUp(modes, runs) {
  // No window manager: nothing but the shell draws on the screen.
  const display = await benchDisplay({ windowManager: false, size: '1600x1000' });
  const kinds = modes.flatMap((mode) => [
    { mode, view: 'sign-in view', page: '' },
    { mode, view: 'empty page', page: 'empty.html' },
  ]);
  try {
    for (const kind of kinds) await timeStart(display.env, kind.mode, kind.page); // warm the caches
    for (let round = 0; round < runs; round += 1) {
      // Interleaved, each round in another order, so that a noisy moment
      // does not fall on one kind alone.
      const order = round % 2 ? [...kinds].reverse() : kinds;
      for (const kind of order) {
        const timing = await timeStart(display.env, kind.mode, kind.page);
        (kind.mapped ??= []).push(timing.mapped);
        (kind.painted ??= []).push(timing.painted);
      }
    }
  } finally {
    await display.stop();
  }
  console.log(`== Start-up, exec → painted (medians of ${runs} interleaved runs each)`);
  const of = (mode, view) => kinds.find((k) => k.mode === mode && k.view === view);
  for (const mode of modes) {
    const [real, empty] = [of(mode, 'sign-in view'), of(mode, 'empty page')];
    const [painted, emptyPainted] = [median(real.painted), median(empty.painted)];
    console.log(
      `compositing ${mode.padEnd(4)}  sign-in view ${painted.toFixed(0)} ms, empty page ${emptyPainted.toFixed(0)} ms:` +
        ` ${ratio(painted, emptyPainted)} (window mapped ${ratio(median(real.mapped), median(empty.mapped))})`,
    );
  }
  if (modes.includes('auto') && modes.includes('on')) {
    const [after, before] = [of('auto', 'sign-in view'), of('on', 'sign-in view')];
    console.log(`sign-in view painted, auto against on: ${ratio(median(after.painted), median(before.painted))}`);
  }
}

// --- CPU ---------------------------------------------------------------------

const ticksPerSecond = Number((await run('getconf', ['CLK_TCK'])).stdout);

// User + system CPU seconds so far of `pid` and every process below it.
function cpuSeconds(pid) {
  let ticks = 0;
  for (const p of [pid, ...descendants(pid)]) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]); // utime, stime
    } catch {
      // ended in between
    }
  }
  return ticks / ticksPerSecond;
}

async function cpuOver(pid, seconds) {
  const before = cpuSeconds(pid);
  await sleep(seconds * 1000);
  return cpuSeconds(pid) - before;
}

// What the page is scrolled by: the document or any element in it.
const SCROLLED = `return Math.max(scrollY, ...[...document.querySelectorAll('*')].map((e) => e.scrollTop));`;

async function idleFigures(mode, env, backend, idleSeconds) {
  const shellProcess = start(shell, [], { env: { ...env, TESSARON_COMPOSITING: switchOf(mode) } });
  try {
    const window = await findWindow(env, 'TESSARON');
    const pid = await windowPid(env, window);
    await sleep(5000);
    const signInIdle = await cpuOver(pid, idleSeconds);

    const signingIn = Date.now();
    await typeText(env, window, 'admin');
    await pressKeys(env, window, 'Tab');
    await typeText(env, window, process.env.E2E_DEMO_PASSWORD);
    await pressKeys(env, window, 'Return');
    const polled = async () => (await backend.requests({ since: signingIn })).some((entry) => entry.path === '/staff/overview');
    await poll(polled, { timeout: 20_000, what: 'the Dashboard polling after sign-in' });
    await sleep(5000);
    const dashboardIdle = await cpuOver(pid, idleSeconds);
    return { signInIdle, dashboardIdle };
  } finally {
    await stop(shellProcess);
  }
}

async function scrollFigures(mode, env) {
  const session = await startShellSession({ binary: shell, env: { ...env, TESSARON_COMPOSITING: switchOf(mode) } });
  try {
    const { driver } = session;
    const window = await findWindow(env, 'TESSARON');
    const pid = await windowPid(env, window);
    const ui = consoleUi(driver);
    await ui.signInView();
    await signIn(driver, 'admin');
    await ui.connection('API connected');
    await ui.openModule('Players');
    await ui.find('.player-table tbody tr');
    await sleep(5000);
    const playersIdle = await cpuOver(pid, 5);
    const area = await windowGeometry(env, window);
    const before = cpuSeconds(pid);
    await scrollWheel(env, { x: area.x + area.width * 0.6, y: area.y + area.height * 0.6 });
    await sleep(5000);
    const fade = cpuSeconds(pid) - before;
    const scrolled = (await driver.executeScript(SCROLLED)) > 0;
    return { playersIdle, fade, scrolled };
  } finally {
    await session.quit();
  }
}

function cacheValue(name) {
  const cache = readFileSync(join(options.build, 'CMakeCache.txt'), 'utf8');
  return new RegExp(`^${name}:[A-Z]+=(.*)$`, 'm').exec(cache)?.[1];
}

// Runs `measure(env)` on a display with a devserver where the automation page looks for it.
async function withBackend(measure) {
  const port = Number(cacheValue('TESSARON_E2E_PORT') ?? 18787);
  const display = await benchDisplay({ size: '1600x1000' });
  const devserver = await startDevserver(devserverBinary, { port });
  process.env.E2E_DEMO_PASSWORD = devserver.password;
  try {
    return await measure(display.env, port, devserver.backend);
  } finally {
    await devserver.stop();
    await display.stop();
  }
}

async function cpu(modes, idleSeconds) {
  const figures = new Map();
  const port = await withBackend(async (env, port, backend) => {
    for (const mode of modes) {
      figures.set(mode, { ...(await idleFigures(mode, env, backend, idleSeconds)), ...(await scrollFigures(mode, env)) });
    }
    return port;
  });
  console.log(`== CPU seconds of the shell and its WebKit processes (devserver on port ${port})`);
  for (const [mode, f] of figures) {
    console.log(
      `compositing ${mode.padEnd(4)}  idle ${idleSeconds} s: sign-in view ${f.signInIdle.toFixed(2)}, Dashboard` +
        ` ${f.dashboardIdle.toFixed(2)} (${ratio(f.dashboardIdle, f.signInIdle)});` +
        ` Players, 5 s: idle ${f.playersIdle.toFixed(2)}, one wheel notch ${f.fade.toFixed(2)}` +
        `${f.scrolled ? '' : ' (NOTHING SCROLLED)'}`,
    );
  }
  if (figures.has('auto') && figures.has('on')) {
    const [after, before] = [figures.get('auto'), figures.get('on')];
    console.log(
      `auto against on: wheel notch ${ratio(after.fade, before.fade)},` +
        ` Dashboard idle ${ratio(after.dashboardIdle, before.dashboardIdle)}`,
    );
  }
}

// --- memory ------------------------------------------------------------------

// Memory in MiB of `pid` and every process below it: the proportional set
// size (pages shared with other processes count in part, so it moves with
// what else runs on the machine) and the private pages alone.
function memoryMiB(pid) {
  const total = { proportional: 0, private: 0 };
  for (const p of [pid, ...descendants(pid)]) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
      total.proportional += kib('Pss') / 1024;
      total.private += (kib('Private_Clean') + kib('Private_Dirty')) / 1024;
    } catch {
      // ended in between
    }
  }
  return total;
}

async function memory(minutes) {
  const [early, late] = await withBackend(async (env) => {
    const session = await startShellSession({ binary: shell, env });
    try {
      const pid = await windowPid(env, await findWindow(env, 'TESSARON'));
      const ui = consoleUi(session.driver);
      await ui.signInView();
      await signIn(session.driver, 'admin');
      await ui.connection('API connected');
      const signedIn = Date.now();
      const at = async (minute) => {
        await sleep(signedIn + minute * 60_000 - Date.now());
        return memoryMiB(pid);
      };
      return [await at(1), await at(minutes)];
    } finally {
      await session.quit();
    }
  });
  console.log('== Memory of the shell and its WebKit processes, idle on the Dashboard');
  for (const kind of ['proportional', 'private']) {
    console.log(
      `${kind.padEnd(12)}  after 1 min ${early[kind].toFixed(1)} MiB, after ${minutes} min ${late[kind].toFixed(1)} MiB` +
        ` (${ratio(late[kind], early[kind])})`,
    );
  }
}

await startUp(options.modes, options.runs);
if (options.cpu) await cpu(options.modes, options.idleSeconds);
if (options.memory) await memory(options.memoryMinutes);
